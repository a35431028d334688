// Start-up of the editor. For now it opens the main window on an empty map;
// the document, the 3D view and the panes plug in here as they are built.
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <clocale>

#include "foundation/Error.h"
#include "foundation/Log.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    try
    {
        zep::appLog.Truncate();
        zep::appLog << "Init...\n";
    }
    catch (const zep::Error&)
    {
        // The editor runs without a log rather than not at all.
    }

    QApplication application(argc, argv);
    QApplication::setOrganizationName("Velmor Map Editor");
    QApplication::setApplicationName("MapEditor");

    QMainWindow window;
    window.setWindowTitle("Untitled - MapEditor");
    window.resize(1024, 768);
    window.show();
    const int result = QApplication::exec();

    try
    {
        zep::appLog << "Exit\n";
    }
    catch (const zep::Error&)
    {
    }
    return result;
}
