/*
 * Builds and reads journal lines. A line is a JSON body with seq, time, ms, kind, operator, data
 * and prev, then a tab, the hex SHA-256 of the body and a newline. journalRecordBody cleans every
 * text except prev to valid UTF-8 and caps its length before serialising. parseJournalLine checks
 * the length, the hash form and the digest before parsing the JSON, and needs every part. Times
 * are formatted and parsed in UTC, and a parsed date is checked through journalFileDay.
 */
#include "vxrecords/JournalRecord.h"

#include "vxrecords/JournalException.h"
#include "vxrecords/JournalFiles.h"

#include "common/utils/Crypto.h"

#include <boost/json.hpp>
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <ctime>

namespace vxrecords {

namespace json = boost::json;

namespace {

// Counted inside JOURNAL_MAX_VALUE when a value is cut.
constexpr std::string_view CUT_MARK = "[cut]";

// The text with every byte that does not start or continue a valid UTF-8 sequence replaced by
// U+FFFD: a value from a server may be any bytes, and the record must read back as JSON.
std::string validUtf8(const std::string &text)
{
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4. A
        // continuation byte or 0xF8 to 0xFF gives 0 and is replaced.
        std::size_t length = byte < 0x80           ? 1
                             : (byte >> 5) == 0x6  ? 2
                             : (byte >> 4) == 0xE  ? 3
                             : (byte >> 3) == 0x1E ? 4
                                                   : 0;
        // A sequence that runs past the end of the text fails.
        bool ok = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        if (ok && length > 1) {
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            const auto second = static_cast<unsigned char>(text[i + 1]);
            // The checks on the second byte refuse overlong three- and four-byte forms, surrogates
            // from 0xED and anything past U+10FFFF from 0xF4, and lead bytes 0xF5 to 0xF7 are
            // refused outright.
            ok = !(byte == 0xC0 || byte == 0xC1 || (byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) ||
                   (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second > 0x8F) || byte > 0xF4);
        }
        if (ok) {
            valid.append(text, i, length);
            i += length;
        } else {
            valid += "\xEF\xBF\xBD";
            // Only the bad lead byte is replaced and the scan goes on at the next byte, so its
            // continuation bytes each become U+FFFD as well. Example: a trailing E2 82 gives two
            // replacement characters.
            ++i;
        }
    }
    return valid;
}

std::string cutValue(const std::string &raw)
{
    const std::string value = validUtf8(raw);
    // The limit is in bytes after cleaning, which can lengthen the text because each bad byte
    // becomes three.
    if (value.size() <= JOURNAL_MAX_VALUE) {
        return value;
    }
    // Never in the middle of a UTF-8 sequence: the body must stay valid JSON text.
    std::size_t end = JOURNAL_MAX_VALUE - CUT_MARK.size();
    // value[end] is the first byte dropped, and stepping back while it is a continuation byte
    // keeps only whole sequences.
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) {
        --end;
    }
    return value.substr(0, end) + std::string(CUT_MARK);
}

// Empty text passes, so callers check the length first.
bool isLowerHex(std::string_view text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

const json::string *stringAt(const json::object &object, std::string_view key)
{
    // Null when the key is missing or its value is not a string.
    const json::value *value = object.if_contains(key);
    return value ? value->if_string() : nullptr;
}

} // namespace

std::string journalSha256Hex(std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // EVP_Digest returns 1 on success.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        throw JournalException("SHA-256 of a journal record failed");
    }
    return common::utils::cryptoBase16Encode(digest.data(), size);
}

std::string formatJournalTime(std::int64_t timeMs)
{
    // Floors toward minus infinity so that millis stays in 0..999: -1 ms gives second -1 and
    // millis 999.
    const std::time_t seconds = static_cast<std::time_t>(timeMs >= 0 ? timeMs / 1000 : (timeMs - 999) / 1000);
    const int millis = static_cast<int>(timeMs - static_cast<std::int64_t>(seconds) * 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    return text.data();
}

std::optional<std::int64_t> parseJournalTime(std::string_view text)
{
    std::size_t at = 0;
    // `count` digits at the cursor, or nothing.
    const auto digits = [&](std::size_t count) -> std::optional<int> {
        if (at + count > text.size()) {
            return std::nullopt;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text[at + i];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        at += count;
        return value;
    };
    const auto literal = [&](char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    const std::optional<int> year = digits(4);
    if (!year || !literal('-')) {
        return std::nullopt;
    }
    const std::optional<int> month = digits(2);
    if (!month || !literal('-')) {
        return std::nullopt;
    }
    const std::optional<int> day = digits(2);
    if (!day) {
        return std::nullopt;
    }
    // The date is checked by rebuilding a day file name for journalFileDay, which refuses bad
    // month lengths and years before 1970. A four-digit year always fits the buffer.
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d.log", *year, *month, *day);
    const std::int64_t dayNumber = journalFileDay(name);
    if (dayNumber < 0) {
        return std::nullopt;
    }
    // A date with nothing after it means midnight UTC.
    std::int64_t ms = dayNumber * 86'400'000;
    if (at == text.size()) {
        return ms;
    }
    if (!literal('T') && !literal('t') && !literal(' ')) {
        return std::nullopt;
    }
    const std::optional<int> hour = digits(2);
    const std::optional<int> minute = hour && literal(':') ? digits(2) : std::nullopt;
    // After the separator, hours and minutes are required, while seconds are optional.
    if (!minute || *hour > 23 || *minute > 59) {
        return std::nullopt;
    }
    int second = 0;
    int millis = 0;
    if (literal(':')) {
        const std::optional<int> s = digits(2);
        // Allows 60 for a leap second, which then counts as a full extra second.
        if (!s || *s > 60) {
            return std::nullopt;
        }
        second = *s;
        if (literal('.')) {
            // Milliseconds count; further digits are read and dropped.
            std::size_t fraction = 0;
            // Example: ".5" gives 500 and ".123456" gives 123.
            for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++fraction) {
                if (fraction < 3) {
                    millis = millis * 10 + (text[at] - '0');
                }
            }
            if (fraction == 0) {
                return std::nullopt;
            }
            for (; fraction < 3; ++fraction) {
                millis *= 10;
            }
        }
    }
    ms += ((*hour * 60 + *minute) * 60 + second) * 1000LL + millis;
    // Z must end the text, so anything after it refuses the whole text.
    if (literal('Z') || literal('z')) {
        return at == text.size() ? std::optional<std::int64_t>(ms) : std::nullopt;
    }
    const bool ahead = literal('+');
    if (!ahead && !literal('-')) {
        return std::nullopt;
    }
    const std::optional<int> offsetHours = digits(2);
    const std::optional<int> offsetMinutes = offsetHours && literal(':') ? digits(2) : std::nullopt;
    // An offset needs the hh:mm form and must end the text.
    if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59 || at != text.size()) {
        return std::nullopt;
    }
    const std::int64_t offsetMs = (*offsetHours * 60 + *offsetMinutes) * 60'000LL;
    // A local time ahead of UTC is moved back: "+01:30" subtracts 90 minutes.
    return ahead ? ms - offsetMs : ms + offsetMs;
}

std::string journalRecordBody(const JournalRecord &record)
{
    json::object data;
    for (const JournalField &field : record.fields) {
        // Two names that clean or cut to the same text leave only the later value.
        data[cutValue(field.name)] = cutValue(field.value);
    }
    json::object body;
    body["seq"] = record.seq;
    body["time"] = formatJournalTime(record.timeMs);
    body["ms"] = record.timeMs;
    body["kind"] = cutValue(record.kind);
    body["operator"] = cutValue(record.operatorName);
    body["data"] = std::move(data);
    body["prev"] = record.previousHash;
    // boost::json keeps insertion order, so the text and its hash come out the same for the same
    // record.
    return json::serialize(body);
}

std::string journalRecordLine(const JournalRecord &record, std::string &hash)
{
    std::string line = journalRecordBody(record);
    // The hash is handed back through the out parameter as well as appended to the line.
    hash = journalSha256Hex(line);
    line += '\t';
    line += hash;
    line += '\n';
    return line;
}

std::variant<ParsedJournalLine, std::string> parseJournalLine(std::string_view line)
{
    // An overlong line cut short by the reader, at JOURNAL_MAX_LINE + 1 bytes, fails here.
    if (line.size() > JOURNAL_MAX_LINE) {
        return std::string("longer than a record can be");
    }
    // The serialiser escapes tabs inside JSON strings, so the last tab is the one before the hash.
    const std::string_view::size_type tab = line.rfind('\t');
    if (tab == std::string_view::npos) {
        return std::string("not a whole record (no hash)");
    }
    const std::string_view body = line.substr(0, tab);
    const std::string_view hash = line.substr(tab + 1);
    // SHA-256 gives 32 bytes, written as 64 hex digits, and uppercase is refused.
    if (hash.size() != 64 || !isLowerHex(hash)) {
        return std::string("not a whole record (malformed hash)");
    }
    // The digest is over the body text exactly as it stands, so no re-serialising is needed to
    // check it.
    if (journalSha256Hex(body) != hash) {
        return std::string("its hash does not match its content");
    }
    boost::system::error_code error;
    const json::value parsed = json::parse(body, error);
    const json::object *object = error ? nullptr : parsed.if_object();
    if (!object) {
        return std::string("its content is not a record");
    }
    ParsedJournalLine result;
    result.hash = std::string(hash);
    JournalRecord &record = result.record;
    const json::value *seq = object->if_contains("seq");
    const json::value *ms = object->if_contains("ms");
    const json::string *kind = stringAt(*object, "kind");
    const json::string *operatorName = stringAt(*object, "operator");
    const json::string *previous = stringAt(*object, "prev");
    const json::value *data = object->if_contains("data");
    // The parser keeps a number that fits as a signed one.
    const bool seqIsCount = seq && (seq->is_uint64() || (seq->is_int64() && seq->as_int64() >= 0));
    // The time is taken from ms, not from "time", and ms must be a signed integer: a fraction or a
    // number too large for int64 is refused.
    if (!seqIsCount || !ms || !ms->is_int64() || !kind || !operatorName || !previous || !data || !data->is_object()) {
        return std::string("its content lacks a part of a record");
    }
    record.seq = seq->is_uint64() ? seq->as_uint64() : static_cast<std::uint64_t>(seq->as_int64());
    record.timeMs = ms->as_int64();
    record.kind = std::string(*kind);
    record.operatorName = std::string(*operatorName);
    record.previousHash = std::string(*previous);
    // Every value in data must be a string, or the whole line is refused.
    for (const auto &entry : data->as_object()) {
        const json::string *value = entry.value().if_string();
        if (!value) {
            return std::string("its content lacks a part of a record");
        }
        record.fields.push_back({std::string(entry.key()), std::string(*value)});
    }
    return result;
}

// Returns the first field with the name. A missing name gives an empty string, which cannot be
// told apart from an empty value.
std::string journalFieldValue(const JournalRecord &record, std::string_view name)
{
    for (const JournalField &field : record.fields) {
        if (field.name == name) {
            return field.value;
        }
    }
    return {};
}

} // namespace vxrecords
