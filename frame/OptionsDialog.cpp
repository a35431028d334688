/*
 * Shows a handful of editor settings in one form and puts them into effect when Ok is pressed. The
 * constructor reads the present values once into the fields, and the file choosers only write text
 * back into those fields, so nothing changes until Apply runs. Apply first hands over the two
 * paths, which can be refused, and then the two numbers, which can't. A refusal puts its reason in
 * the red label and keeps the dialog open.
 */
#include "frame/OptionsDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>

#include "app/Autosave.h"
#include "app/EditorContext.h"
#include "app/LibraryFolders.h"
#include "app/MapEditorDoc.h"
#include "app/SettingValues.h"

// The fields are made without a parent; the form layout installed on the dialog adopts them as
// their rows are added, and the dialog then deletes them.
OptionsDialog::OptionsDialog(EditorContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_autosave(new QSpinBox), m_undoSteps(new QSpinBox),
      m_definitions(new QLineEdit), m_prefabs(new QLineEdit), m_problem(new QLabel)
{
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(tr("Options"));
    // The range goes in before the value: a new QSpinBox ends at 99, so a larger stored number set
    // first would be cut down to 99.
    m_autosave->setRange(settings::AutosaveMinutes.min, settings::AutosaveMinutes.max);
    // QSpinBox shows this text instead of the number while the value is at the minimum of the
    // range.
    m_autosave->setSpecialValueText(tr("Off"));
    // The space is no part of the translated word ("1 min", "1 мин").
    m_autosave->setSuffix(QStringLiteral(" ") + tr("min"));
    m_autosave->setValue(settings::ReadInt(settings::AutosaveMinutes));
    m_undoSteps->setRange(settings::HistoryLimit.min, settings::HistoryLimit.max);
    m_undoSteps->setValue(settings::ReadInt(settings::HistoryLimit));
    auto* form = new QFormLayout(this);
    form->addRow(tr("Autosave every N minutes (0 turns it off):"), m_autosave);
    form->addRow(tr("Undo steps kept:"), m_undoSteps);
    // Declared properties of the built-in kinds (a library folder's own
    // properties.json declares those of its models).
    m_definitions->setObjectName(QStringLiteral("kind-definitions"));
    m_definitions->setPlaceholderText(tr("none"));
    m_definitions->setToolTip(tr("A properties.json that declares the built-in kinds' properties and defaults"));
    // Without a library both path fields start empty, and Apply skips them under the same
    // condition.
    if (LibraryFolders* folders = m_context.Library())
        m_definitions->setText(folders->KindDefinitionsFile());
    auto* browse = new QToolButton;
    browse->setText(tr("Browse..."));
    connect(browse, &QToolButton::clicked, this, &OptionsDialog::Browse);
    auto* file = new QHBoxLayout;
    file->addWidget(m_definitions, 1);
    file->addWidget(browse);
    form->addRow(tr("Properties of the built-in kinds:"), file);
    // Prefabs: a team keeps them beside its maps (in the same repository).
    m_prefabs->setObjectName(QStringLiteral("prefab-folder"));
    m_prefabs->setToolTip(tr("Where Save Group as Prefab writes and the Class View's Prefabs folder reads"));
    if (LibraryFolders* folders = m_context.Library())
        m_prefabs->setText(QDir::toNativeSeparators(folders->PrefabFolder()));
    auto* browsePrefabs = new QToolButton;
    browsePrefabs->setText(tr("Browse..."));
    // The chooser lives on the heap because open() returns at once. It deletes itself on closing,
    // and fileSelected comes only with an accepted choice, so Cancel leaves the field as it was.
    connect(browsePrefabs, &QToolButton::clicked, this, [this] {
        auto* chooser = new QFileDialog(this, tr("Prefab folder"), m_prefabs->text());
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->setFileMode(QFileDialog::Directory);
        chooser->setOption(QFileDialog::ShowDirsOnly);
        connect(chooser, &QFileDialog::fileSelected, m_prefabs, &QLineEdit::setText);
        chooser->open();
    });
    auto* prefabs = new QHBoxLayout;
    prefabs->addWidget(m_prefabs, 1);
    prefabs->addWidget(browsePrefabs);
    form->addRow(tr("Prefab folder:"), prefabs);
    m_problem->setObjectName(QStringLiteral("options-problem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00020"));
    m_problem->hide();
    form->addRow(m_problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    // Ok closes the dialog only after Apply succeeds; otherwise the user can correct the path and
    // press it again.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Apply())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void OptionsDialog::Browse()
{
    // Not modal to the editor: the dialog stays usable while it is open.
    auto* chooser = new QFileDialog(this, tr("Properties of the built-in kinds"), m_definitions->text(),
                                    tr("Property definitions (*.json)"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::ExistingFile);
    connect(chooser, &QFileDialog::fileSelected, m_definitions, &QLineEdit::setText);
    chooser->open();
}

// Each path is compared with the one in use and set only if it differs, so pressing Ok with
// untouched paths does not load or check them again. The definitions come first: when they are
// refused, the prefab folder and the numbers are not reached.
bool OptionsDialog::Apply()
{
    LibraryFolders* folders = m_context.Library();
    if (folders && m_definitions->text().trimmed() != folders->KindDefinitionsFile())
    {
        // There may be no document; the definitions are then set with a null world.
        CMapEditorDoc* doc = m_context.Document();
        QString why;
        if (!folders->SetKindDefinitionsFile(doc ? doc->GetWorld() : nullptr, m_definitions->text(), why))
        {
            m_problem->setText(why);
            m_problem->show();
            return false;
        }
    }
    // cleanPath undoes the native separators shown in the field and drops a trailing slash, so
    // "maps/prefabs/" counts as the same folder as "maps/prefabs".
    if (folders && QDir::cleanPath(m_prefabs->text().trimmed()) != folders->PrefabFolder())
    {
        QString why;
        if (!folders->SetPrefabFolder(m_prefabs->text(), why))
        {
            m_problem->setText(why);
            m_problem->show();
            return false;
        }
    }
    // Takes away the reason left by an earlier refused attempt.
    m_problem->hide();
    QSettings stored;
    stored.setValue(QString::fromLatin1(settings::AutosaveMinutes.key), m_autosave->value());
    stored.setValue(QString::fromLatin1(settings::HistoryLimit.key), m_undoSteps->value());
    // The interval is not passed along here, so it is stored before this call; QSettings objects
    // in one process see each other's changes at once.
    if (Autosave* autosave = m_context.Backups())
        autosave->ApplySettings();
    if (CMapEditorDoc* doc = m_context.Document())
        doc->SetHistoryLimit(m_undoSteps->value());
    return true;
}
