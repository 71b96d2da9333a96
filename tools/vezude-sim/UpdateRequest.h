#pragma once

#include <boost/filesystem/path.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vezudesim {

// The request line of an HTTP/1.x request head; headers are read past, none is needed.
struct UpdateRequest {
    std::string method;
    std::string target;
};

// Null for a head whose first line is not "METHOD SP target SP HTTP/1.x".
std::optional<UpdateRequest> parseRequestHead(std::string_view head);

// Null for a stray '%' or one not followed by two hexadecimal digits.
std::optional<std::string> percentDecode(std::string_view text);

// Where a request target lands below the served directory.
struct TargetPath {
    enum class Verdict {
        OK,
        BAD_REQUEST, // not an origin-form target, or a broken escape
        FORBIDDEN,   // would leave the served directory, or names something no file can be
    };
    Verdict verdict = Verdict::BAD_REQUEST;
    // Relative, without "." or ".." components; empty for the directory itself.
    boost::filesystem::path relative;
};

// Decides before any file system access, so encoded ("%2e%2e") and doubled-slash tricks are
// judged on the decoded path. The query and fragment are dropped.
TargetPath resolveTarget(std::string_view target);

// The type announced for a served file, by its extension.
std::string contentTypeFor(const boost::filesystem::path &file);

} // namespace vezudesim
