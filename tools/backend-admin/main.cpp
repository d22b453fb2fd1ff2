/*
 * Passes the arguments after the program name to AdminCommand and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/backend-admin/src/AdminCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return backendadmin::AdminCommand::Run(args, std::cin, std::cout, std::cerr);
}
