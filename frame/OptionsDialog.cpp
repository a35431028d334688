#include "frame/OptionsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSettings>
#include <QSpinBox>

#include "app/Autosave.h"
#include "app/EditorContext.h"
#include "app/MapEditorDoc.h"
#include "app/SettingValues.h"

OptionsDialog::OptionsDialog(EditorContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_autosave(new QSpinBox), m_undoSteps(new QSpinBox)
{
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(tr("Options"));
    m_autosave->setRange(settings::AutosaveMinutes.min, settings::AutosaveMinutes.max);
    m_autosave->setSpecialValueText(tr("Off"));
    // The space is no part of the translated word ("1 min", "1 мин").
    m_autosave->setSuffix(QStringLiteral(" ") + tr("min"));
    m_autosave->setValue(settings::ReadInt(settings::AutosaveMinutes));
    m_undoSteps->setRange(settings::HistoryLimit.min, settings::HistoryLimit.max);
    m_undoSteps->setValue(settings::ReadInt(settings::HistoryLimit));
    auto* form = new QFormLayout(this);
    form->addRow(tr("Autosave every N minutes (0 turns it off):"), m_autosave);
    form->addRow(tr("Undo steps kept:"), m_undoSteps);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void OptionsDialog::Apply()
{
    QSettings stored;
    stored.setValue(QString::fromLatin1(settings::AutosaveMinutes.key), m_autosave->value());
    stored.setValue(QString::fromLatin1(settings::HistoryLimit.key), m_undoSteps->value());
    if (Autosave* autosave = m_context.Backups())
        autosave->ApplySettings();
    if (CMapEditorDoc* doc = m_context.Document())
        doc->SetHistoryLimit(m_undoSteps->value());
}
