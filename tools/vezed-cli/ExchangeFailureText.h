#pragma once

#include <string>
#include <string_view>

namespace vezedcli {

// The plain words for a failed protocol exchange, made from the library exception's text (whose
// wording the libraries keep for the panel's log): the error number as the system names it
// ("cannot connect (connection refused)"), "the server closed the connection" for an orderly
// close, no source location, and without the leading `device` ("HOST:PORT" as the TCP client
// names it), since the caller names the address once.
std::string exchangeFailureText(std::string_view libraryText, std::string_view device);

// "connection refused" for ECONNREFUSED; "error N" for a number the system has no name for.
std::string errorNumberWords(int errorNumber);

} // namespace vezedcli
