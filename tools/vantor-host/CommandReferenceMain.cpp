// CommandReferenceMain.cpp - host-commands-reference PAGE: rewrites the command reference in PAGE
// (docs/HOST_COMMANDS.md) from the command table. The build target host-commands-doc runs it.
#include <iostream>
#include <string>

#include "CommandReference.h"
#include "HostFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: host-commands-reference PAGE\n";
        return 2;
    }
    const std::string path = argv[1];
    std::string page;
    std::string updated;
    std::string error;
    if (!ReadRegularFile(path, page, error) || !WithCurrentReference(page, updated, error) ||
        (updated != page && !WriteFileReplacing(path, updated, error))) {
        std::cerr << "host-commands-reference: " << path << ": " << error << "\n";
        return 1;
    }
    std::cout << path << (updated == page ? " is current\n" : " rewritten\n");
    return 0;
}
