#include "frame/OptionsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSettings>
#include <QSpinBox>

#include "app/Autosave.h"
#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"

OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent), m_autosave(new QSpinBox), m_undoSteps(new QSpinBox)
{
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(tr("Options"));
    QSettings settings;
    m_autosave->setRange(0, 240);
    m_autosave->setSpecialValueText(tr("Off"));
    m_autosave->setSuffix(tr(" min"));
    m_autosave->setValue(settings.value(QStringLiteral("Autosave/minutes"), 1).toInt());
    m_undoSteps->setRange(1, 100000);
    m_undoSteps->setValue(settings.value(QStringLiteral("History/limit"), 1000).toInt());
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
    QSettings settings;
    settings.setValue(QStringLiteral("Autosave/minutes"), m_autosave->value());
    settings.setValue(QStringLiteral("History/limit"), m_undoSteps->value());
    if (Autosave* autosave = theApp.GetAutosave())
        autosave->ApplySettings();
    if (CMapEditorDoc* doc = theApp.GetDocument())
        doc->SetHistoryLimit(m_undoSteps->value());
}
