/*
 * Judges the outcome of a credentials exchange from the commands sent and the commands received,
 * returning CRF_ bits. investigateQuery first collects QF_ bits from the query: which kinds of
 * command were sent, whether a password went along, and whether the credentials part was
 * malformed. analyze then walks the response's credentials-response and error commands, keeps any
 * salt in m_salt, and combines the two sides into the result. m_salt is cleared on each call, so
 * it only ever holds the salt of the latest response.
 */
#include "vxprotocol/utils/CrResponseAnalyzer.h"

#include "vxprotocol/Protocol.h"
#include "vxprotocol/Walk.h"

#include "common/Log.h"

namespace vxprotocol::utils {

namespace {

// Query-side bits used only inside this file; they are separate from the CRF_ bits that analyze
// returns.
constexpr unsigned QF_CREDENTIALS = 0x01;
constexpr unsigned QF_MALFORMED = 0x02;
constexpr unsigned QF_PASSWORD = 0x04;
constexpr unsigned QF_READ = 0x08;
constexpr unsigned QF_SET = 0x10;

bool isReadingCommand(std::string_view name)
{
    return name == CMD_NAME_GET || name == CMD_NAME_GET_ALL || name == CMD_NAME_DESCRIBE ||
           name == CMD_NAME_DESCRIBE_ALL;
}

void notice(const std::string &text)
{
    common::Log(common::LogLevel::Notice) << "CrResponseAnalyzer - " << text;
}

// Counts credentials commands and their username and password l-values across the whole query.
// Duplicates and a missing username set QF_MALFORMED, but the other bits are still collected.
unsigned investigateQuery(const std::vector<Command> &query)
{
    unsigned flags = 0;
    // An empty query returns only QF_MALFORMED, so analyze sees no credentials and no password as
    // sent.
    if (query.empty()) {
        notice("sent empty frame");
        return QF_MALFORMED;
    }
    int credentialsCommands = 0;
    int userNames = 0;
    int passwords = 0;
    for (const Command &command : query) {
        const std::string &name = command.name();
        if (isReadingCommand(name)) {
            flags |= QF_READ;
        } else if (name == CMD_NAME_SET) {
            flags |= QF_SET;
        } else if (name == CMD_NAME_CREDENTIALS) {
            flags |= QF_CREDENTIALS;
            ++credentialsCommands;
            bool hasUserName = false;
            walkThroughExpressions(command, [&](std::string_view, std::string_view lvalue, std::string_view) {
                if (lvalue == LVALUE_CREDENTIALS_PASSWORD) {
                    flags |= QF_PASSWORD;
                    ++passwords;
                } else if (lvalue == LVALUE_CREDENTIALS_USERNAME) {
                    hasUserName = true;
                    ++userNames;
                }
                return true;
            });
            // Checked per credentials command: a command with only a password is malformed even
            // when another command carries the username.
            if (!hasUserName) {
                notice(std::string(LVALUE_CREDENTIALS_USERNAME) + " was not sent in query");
                flags |= QF_MALFORMED;
            }
        }
    }
    if (credentialsCommands > 1) {
        notice("detected more than 1 " + std::string(CMD_NAME_CREDENTIALS) + " commands in query");
        flags |= QF_MALFORMED;
    }
    if (userNames > 1) {
        notice("detected more than 1 " + std::string(LVALUE_CREDENTIALS_USERNAME) +
               " expression l-values in all query commands");
        flags |= QF_MALFORMED;
    }
    // Extra passwords are only logged; they do not set QF_MALFORMED.
    if (passwords > 1) {
        notice("detected more than 1 " + std::string(LVALUE_CREDENTIALS_PASSWORD) +
               " expression l-values in all query commands");
    }
    return flags;
}

} // namespace

// A query flagged malformed still gets a full analysis; CRF_MALFORMED is added to the other bits
// rather than replacing them.
unsigned CrResponseAnalyzer::analyze(const std::vector<Command> &query, const std::vector<Command> &response)
{
    // Cleared first so that a response without a salt never leaves the previous call's salt
    // behind.
    m_salt.clear();
    const unsigned queryFlags = investigateQuery(query);
    unsigned result = (queryFlags & QF_MALFORMED) != 0 ? CRF_MALFORMED : 0;
    const bool credentialsSent = (queryFlags & QF_CREDENTIALS) != 0;
    // No reply means no error, so access counts as authorized. With no credentials command sent,
    // the result also carries CRF_CREDENTIALS_NOT_IN_PLAY; CRF_AUTHORIZED is never set on this
    // path.
    if (response.empty()) {
        return result | CRF_AUTHORIZED_ACCESS | (credentialsSent ? 0 : CRF_CREDENTIALS_NOT_IN_PLAY);
    }

    bool saltReceived = false;
    bool readDenied = false;
    bool setDenied = false;
    bool unauthorized = false;
    bool disabled = false;
    bool unknownCommand = false;
    for (const Command &command : response) {
        const std::string &name = command.name();
        if (name == CMD_NAME_CREDENTIALS_RESP) {
            // The callback returns false once it has taken a salt and true otherwise, so only the
            // first salt l-value in a command is taken. Each credentials-response command is
            // walked on its own.
            walkThroughExpressions(command, [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                if (lvalue != LVALUE_CREDENTIALS_SALT) {
                    return true;
                }
                m_salt.assign(rvalue);
                saltReceived = true;
                return false;
            });
        } else if (name == CMD_NAME_ERROR) {
            walkThroughExpressions(command, [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                // An access-denied r-value names the refused command. Set and the reading commands
                // map to write and read denial; any other name marks the response malformed.
                if (lvalue == LVALUE_ERR_ACCESS_DENIED) {
                    if (rvalue == CMD_NAME_SET) {
                        setDenied = true;
                    } else if (isReadingCommand(rvalue)) {
                        readDenied = true;
                    } else {
                        notice("unexpected r-value for " + std::string(LVALUE_ERR_ACCESS_DENIED) +
                               " l-value in vx-expression in " + std::string(CMD_NAME_ERROR) + " command");
                        result |= CRF_MALFORMED;
                    }
                } else if (lvalue == LVALUE_ERR_UNAUTHORIZED_ACCESS) {
                    unauthorized = true;
                } else if (lvalue == LVALUE_ERR_CREDENTIALS_DISABLED) {
                    disabled = true;
                } else if (lvalue == LVALUE_ERR_NO_COMMAND && rvalue == CMD_NAME_CREDENTIALS) {
                    unknownCommand = true;
                }
                return true;
            });
        }
    }

    // Every non-empty response gets exactly one of the two access bits.
    result |= unauthorized ? CRF_UNAUTHORIZED_ACCESS : CRF_AUTHORIZED_ACCESS;
    if (readDenied) {
        result |= CRF_READ_ACCESS_DENIED;
    }
    if (setDenied) {
        result |= CRF_WRITE_ACCESS_DENIED;
    }
    const bool passwordSent = (queryFlags & QF_PASSWORD) != 0;
    // Authorized needs a password sent, a salt received and none of the three errors. Example:
    // password sent, salt received, but credentials disabled reported, gives CRF_SALT_RECEIVED and
    // CRF_CREDENTIALS_DISABLED without CRF_AUTHORIZED.
    if (passwordSent && saltReceived && !unauthorized && !disabled && !unknownCommand) {
        result |= CRF_AUTHORIZED;
    }
    if (unauthorized && passwordSent) {
        result |= CRF_WRONG_PASSWORD;
    }
    // An unauthorized error with no credentials sent leaves this bit off, since credentials were
    // then expected.
    if (!credentialsSent && !unauthorized) {
        result |= CRF_CREDENTIALS_NOT_IN_PLAY;
    }
    if (saltReceived) {
        result |= CRF_SALT_RECEIVED;
    }
    if (unknownCommand) {
        result |= CRF_NO_CREDENTIALS_COMMAND;
    }
    if (disabled) {
        result |= CRF_CREDENTIALS_DISABLED;
    }
    return result;
}

} // namespace vxprotocol::utils
