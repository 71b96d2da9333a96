/*
 * Helpers for the update server that touch no file system. They take the method and target out of
 * a request line, percent-decode, turn a target into a relative path below the served directory,
 * and name a content type. resolveTarget relies on percentDecode, and the server matches its fault
 * lists through the same resolution.
 */
#include "UpdateRequest.h"

#include <algorithm>
#include <cctype>

namespace vezudesim {

namespace {

// Gives the value of one hex digit in either case, or -1 for anything else, which percentDecode
// treats as a broken escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::optional<UpdateRequest> parseRequestHead(std::string_view head)
{
    // Only the first line counts; without a CRLF the whole head is taken as that line.
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const auto firstSpace = line.find(' ');
    if (firstSpace == std::string_view::npos || firstSpace == 0) {
        return std::nullopt;
    }
    const auto secondSpace = line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos || secondSpace == firstSpace + 1) {
        return std::nullopt;
    }
    const std::string_view version = line.substr(secondSpace + 1);
    // What follows the second space must be exactly eight characters. So "GET /a b HTTP/1.1"
    // fails: the target ends at "/a", and "b HTTP/1.1" is ten long.
    if (version.size() != 8 || version.substr(0, 7) != "HTTP/1." ||
        !std::isdigit(static_cast<unsigned char>(version[7]))) {
        return std::nullopt;
    }
    UpdateRequest request{std::string(line.substr(0, firstSpace)),
                          std::string(line.substr(firstSpace + 1, secondSpace - firstSpace - 1))};
    // Methods must consist of upper-case letters only, so "get" and "M-SEARCH" are both refused.
    const auto isToken = [](unsigned char c) { return std::isupper(c) != 0; };
    if (!std::all_of(request.method.begin(), request.method.end(), isToken)) {
        return std::nullopt;
    }
    return request;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // Two characters must follow the '%'. For "a%4" the '%' sits at 1, and 1 + 2 reaches the
        // size 3, so it fails.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return decoded;
}

TargetPath resolveTarget(std::string_view target)
{
    TargetPath result;
    if (target.empty() || target.front() != '/') {
        return result;
    }
    target = target.substr(0, target.find_first_of("?#"));
    const std::optional<std::string> decoded = percentDecode(target);
    if (!decoded) {
        return result;
    }
    // From here on an early return means FORBIDDEN; the default BAD_REQUEST covered only the
    // checks above.
    result.verdict = TargetPath::Verdict::FORBIDDEN;
    std::size_t start = 0;
    // Walks the components between slashes, dropping empty and "." ones, so "/a//./b" becomes a/b
    // and "/" leaves the path empty. The <= lets the component after the last slash be read.
    while (start <= decoded->size()) {
        const std::size_t end = std::min(decoded->find('/', start), decoded->size());
        const std::string_view component = std::string_view(*decoded).substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        // A backslash is a separator elsewhere and a NUL ends the name early: both could
        // smuggle a ".." past this check.
        if (component == ".." || component.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
            result.relative.clear();
            return result;
        }
        result.relative /= std::string(component);
    }
    result.verdict = TargetPath::Verdict::OK;
    return result;
}

std::string contentTypeFor(const boost::filesystem::path &file)
{
    // The extension is lower-cased, so "DEMO.XML" is served as application/xml.
    const std::string extension = lowerCase(file.extension().string());
    if (extension == ".xml") {
        return "application/xml";
    }
    if (extension == ".zip") {
        return "application/zip";
    }
    if (extension == ".qm") {
        return "application/x-qt-qm"; // Qt's compiled translations have no registered type
    }
    if (extension == ".json") {
        return "application/json";
    }
    if (extension == ".txt") {
        return "text/plain; charset=utf-8";
    }
    return "application/octet-stream";
}

} // namespace vezudesim
