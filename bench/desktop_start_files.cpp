// desktop_start_files DIR: writes the settings file of a first start with the default settings
// (zoom 200 %) into DIR, so that the desktop program started there opens no About box.
#include <cstdio>
#include <string>

#include "media/start_dir.h"
#include "support/test_machine.h"
#include "system/settings_file.h"
#include "system/vg5000.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: desktop_start_files DIR\n");
        return 2;
    }
    start_dir = std::string(argv[1]) + "/";
    settings_defaults(vg5000);
    if (!settings_save(vg5000)) {
        std::fprintf(stderr, "desktop_start_files: cannot write the settings file in %s\n",
                     argv[1]);
        return 1;
    }
    return 0;
}
