/*
 * Builds a small dialog whose text names the program's version, the Qt versions and the compiler.
 * The constructor puts the text together once and keeps it, so the label and Text() give the same
 * string.
 */
#include "app/AboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QtGlobal>

#ifndef VEL_VERSION
#define VEL_VERSION "0.0.0"
#endif

namespace
{

// Clang defines __GNUC__ as well, so it is tested first; the other way round a Clang build would
// be reported as GCC.
QString CompilerName()
{
#if defined(__clang__)
    return QStringLiteral("Clang %1.%2").arg(__clang_major__).arg(__clang_minor__);
#elif defined(__GNUC__)
    return QStringLiteral("GCC %1.%2").arg(__GNUC__).arg(__GNUC_MINOR__);
#else
    return QStringLiteral("an unknown compiler");
#endif
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About MapEditor"));
    // QT_VERSION_STR is fixed when the editor is compiled, while qVersion() asks the Qt library
    // loaded at run time, so the two can differ.
    m_text = tr("<b>MapEditor</b>, version %1<br>Velmor Map Editor for .velMap maps<br><br>"
                "Built with Qt %2 (running on Qt %3), OpenGL 3.3 core, %4.")
                 .arg(QStringLiteral(VEL_VERSION), QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion()),
                      CompilerName());
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(m_text, this);
    label->setTextFormat(Qt::RichText);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The title bar reads whole, with room for the window's own buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
}

QString CAboutDlg::Text() const
{
    return m_text;
}
