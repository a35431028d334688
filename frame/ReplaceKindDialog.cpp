/*
 * Lists the library's objects by key and hands the chosen key to a callback. The constructor reads
 * the library once and sorts the entries, so later changes to the library do not show. Typing in
 * the filter hides rows instead of removing them, and moves the current row to the first match. OK
 * and activating a row both lead to Choose, which acts on the current row alone.
 */
#include "frame/ReplaceKindDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/QtStrings.h"

ReplaceKindDialog::ReplaceKindDialog(vel::edit::ILibrary& library, std::function<void(const std::string& key)> chosen,
                                     QWidget* parent)
    : QDialog(parent), m_chosen(std::move(chosen)), m_filter(new QLineEdit(this)), m_kinds(new QListWidget(this))
{
    setObjectName(QStringLiteral("replace-kind"));
    setWindowTitle(tr("Replace Kind"));
    m_filter->setPlaceholderText(tr("Filter"));
    std::vector<std::pair<QString, QString>> kinds; // key, name
    vel::edit::FindInLibrary(library, [&](const ObjHandle<vel::edit::ILibraryObject>& o) {
        kinds.emplace_back(ToCString(o->GetKey()), ToCString(o->GetName()));
        return false;
    });
    // Pairs compare by key first, and by name only where keys are equal.
    std::sort(kinds.begin(), kinds.end());
    for (const auto& [key, name] : kinds)
    {
        auto* item = new QListWidgetItem(key, m_kinds);
        item->setToolTip(name);
    }
    if (m_kinds->count())
        m_kinds->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ReplaceKindDialog::Choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_kinds, &QListWidget::itemActivated, this, &ReplaceKindDialog::Choose);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        QListWidgetItem* first = nullptr;
        for (int i = 0; i < m_kinds->count(); ++i)
        {
            QListWidgetItem* item = m_kinds->item(i);
            const bool shown = item->text().contains(text, Qt::CaseInsensitive) ||
                               item->toolTip().contains(text, Qt::CaseInsensitive);
            item->setHidden(!shown);
            if (shown && !first)
                first = item;
        }
        // With no match this is null, which clears the current row, so OK then does nothing.
        m_kinds->setCurrentItem(first);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_filter);
    layout->addWidget(m_kinds, 1);
    layout->addWidget(buttons);
}

void ReplaceKindDialog::Choose()
{
    const QListWidgetItem* item = m_kinds->currentItem();
    if (!item || item->isHidden())
        return;
    const std::string key = ToStdString(item->text());
    // The dialog closes before the callback runs. A caller's WA_DeleteOnClose deletes it later,
    // from the event loop, so m_chosen still exists on the next line.
    accept();
    m_chosen(key);
}
