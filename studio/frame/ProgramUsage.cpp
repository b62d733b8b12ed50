#include "studio/frame/ProgramUsage.h"

namespace VNT {

namespace {

const char kProgramUsage[] = "usage: vantor [PLACE] [-BaseUrl URL] [-Script TEXT]... [-No3D] [--diagnostics]\n"
                             "       vantor --server PLACE [--port N] [--headless]\n"
                             "       vantor --join HOST:PORT [--name NAME]\n"
                             "       vantor --play PLACE\n"
                             "       vantor /Automation | /Embedding | /Regserver | /Unregserver\n"
                             "       vantor --version | --help\n"
                             "Opens the studio on the X display with PLACE (or an empty place) and runs each\n"
                             "-Script text in every open place. Switches start with '-' or '/', in any case.\n"
                             "--server serves PLACE to players on port N (default 53640; 0: any free port,\n"
                             "printed as \"serving PORT\"); without a display, or with --headless, it runs\n"
                             "without a window. --join plays the game of the server at HOST:PORT as NAME (or\n"
                             "a name the server gives); --play plays PLACE alone. SIGINT and SIGTERM close the\n"
                             "program in order.\n"
                             "/Automation (or /Embedding) serves the automation objects on the session bus\n"
                             "(org.vantor.Automation) without a window until the last client lets go;\n"
                             "/Regserver and /Unregserver register and unregister that server (and its D-Bus\n"
                             "service file) and end. -Browser shows the player's start page of -BaseUrl in a\n"
                             "window of its own.\n";

}  // namespace

const char* programUsage() { return kProgramUsage; }

}  // namespace VNT
