#pragma once
// What `cardtable-server` runs with. Each setting comes from the command line, else the settings
// file (key=value lines, '#' starts a comment), else its default. Secrets (the image-server key,
// the mail password, the feedback relay's key) are read only from the settings file or the
// environment, never from the command line, where every user of the machine could read them.
//
//   cardtable-server [--settings FILE] [--listen ADDRESS] [--port N] [--image-port N]
//                    [--database FILE|URI] [--pictures DIR] [--max-connections N] [--io-threads N]
//
// The database is a SQLite file, or a postgresql:// URI (also --db) for a database shared by
// several servers; a URI holding a password is refused on the command line.
#include <cstdint>
#include <string>

namespace server {

struct ServerSettings {
    std::string listen = "127.0.0.1";  // listen address of every port
    std::uint16_t port = 7770;         // networking, backend and chat
    std::uint16_t imagePort = 7771;    // the image server's HTTP port
    std::string database = "cardtable-server.sqlite";
    std::string pictures = "pictures";  // where the image server keeps its files
    int maxConnections = 0;             // 0: no limit
    int ioThreads = 2;                  // socket threads beside the rooms' thread; 0: none

    // service settings
    std::string imageServerKey;  // "X-API-KEY" of uploads and deletes
    std::string smtpServer, smtpUser, smtpPassword;
    std::string feedbackRelay, feedbackRelayKey;

    bool help = false;
    std::string error;  // set when the command line or the file is not understood

    // `environment` looks a variable up (std::getenv in the executable).
    static ServerSettings Parse(int argc, const char* const* argv,
                                const char* (*environment)(const char*) = nullptr);
    static const char* Usage();
};

}  // namespace server
