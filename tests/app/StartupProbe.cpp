// Starts the editor's application the way main does, with a frame factory
// that throws the kind of exception named by VEL_PROBE_THROW ("zep", "std",
// "other"), or a normal start that quits at once (unset). Message boxes
// are printed as "BOX: text" instead of shown.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "app/MapEditorApp.h"
#include "app/MessageService.h"
#include "foundation/Error.h"

namespace
{

struct PrintingMessages : MessageService
{
    int Box(const QString& text, unsigned) override
    {
        std::printf("BOX: %s\n", text.toUtf8().constData());
        std::fflush(stdout);
        return IDNO; // "save changes?" is answered No
    }
};

} // namespace

int main(int argc, char** argv)
{
    static PrintingMessages messages;
    SetMessageService(&messages);
    const char* env = std::getenv("VEL_PROBE_THROW");
    const std::string kind = env ? env : "";
    if (!kind.empty())
    {
        theApp.m_createFrame = [kind]() -> QMainWindow* {
            if (kind == "zep")
                throw zep::Error("the frame cannot be made");
            if (kind == "std")
                throw std::runtime_error("out of frames");
            throw 42;
        };
    }
    int result = 1;
    if (theApp.InitInstance(argc, argv))
    {
        QTimer::singleShot(0, [] { theApp.GetMainWnd()->close(); QApplication::quit(); });
        result = theApp.Run();
    }
    theApp.ExitInstance();
    std::printf("RESULT: %d\n", result);
    return result;
}
