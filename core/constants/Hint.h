#pragma once
// Stored-preference keys set to "Done" once a table kind's explanation has been shown.

struct Hint {
    static constexpr const char* FriendlyTable = "FriendlyTable";
    static constexpr const char* ProTable = "ProTable";
    static constexpr const char* PrivateTable = "PrivateTable";
};
