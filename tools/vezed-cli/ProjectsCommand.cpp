/*
 * Runs the projects command. It downloads a descriptor from the first operand's address, builds a
 * ProjectListing from the text and prints the entries. The output is one JSON line when
 * context.json is set, otherwise a text table or a one-line note for an empty list.
 */
#include "ProjectsCommand.h"

#include "DescriptorDownload.h"
#include "JsonOutput.h"
#include "ProjectListing.h"
#include "ServerOptions.h"
#include "TextTable.h"

#include "common/utils/Curl.h"

#include <boost/json/array.hpp>
#include <boost/program_options/value_semantic.hpp>

namespace po = boost::program_options;

namespace vezedcli {

namespace {

// A comment often spans lines in the XML: in a table it is one line, blanks collapsed.
std::string oneLine(const std::string &text)
{
    std::string line;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A blank only records a pending separator, and only once text has begun. So runs of
            // blanks become one space and leading or trailing blanks vanish: "  a\n  b " gives "a
            // b".
            blank = !line.empty();
            continue;
        }
        if (blank) {
            line += ' ';
            blank = false;
        }
        line += c;
    }
    return line;
}

} // namespace

std::string ProjectsCommand::summary() const
{
    return "The projects a project descriptor offers, newest version per name first.";
}

std::string ProjectsCommand::details() const
{
    return "Download a project descriptor (http or https) and list its projects: per name the version the "
           "panel would install first (marked newest), then the other versions as listed, with author, "
           "creation time, package address and the comment in the chosen language."
           "\n\n"
           "The comment is the one tagged with --language, else the untagged or English one. An address that "
           "is not http or https is refused with exit status 2; a descriptor that cannot be fetched or read "
           "gives exit status 1.";
}

void ProjectsCommand::addOptions(po::options_description &options) const
{
    options.add_options() //
        ("language", po::value<std::string>()->value_name("LANG")->default_value("en"),
         "language of the comments, e.g. en, de, pl") //
        ("timeout,t", po::value<int>()->value_name("MS")->default_value(DEFAULT_TIMEOUT_MS),
         "connect and stall bound of the download; the whole download may take four times as long");
}

ExitCode ProjectsCommand::run(const po::variables_map &options, const std::vector<std::string> &operands,
                              const RunContext &context) const
{
    const std::string &url = operands[0];
    const std::string language = options["language"].as<std::string>();
    const int timeout = ServerOptions::timeoutMs(options);
    const common::utils::Curl curl(common::utils::CF_CURL_GLOBAL_DEFAULT);
    // The downloaded text goes straight into the listing, and the address names the source in
    // parse errors.
    const ProjectListing listing(DescriptorDownload::fetch(url, timeout), url, language);

    // In JSON mode all entries go into one array printed on a single line, with the address and
    // language repeated. An empty listing gives an empty array rather than the sentence below.
    if (context.json) {
        boost::json::array projects;
        for (const ProjectListing::Entry &entry : listing.entries()) {
            const vxproject::ProjectDescriptorEntry &p = entry.project;
            // Text fields go through jsonText, while newest stays a JSON boolean.
            projects.push_back(boost::json::object{{"name", jsonText(p.name)},
                                                   {"version", jsonText(p.version)},
                                                   {"newest", entry.newest},
                                                   {"author", jsonText(p.author)},
                                                   {"created", jsonText(p.creationDT)},
                                                   {"package", jsonText(p.packageUrl)},
                                                   {"comment", jsonText(p.comment)}});
        }
        printJsonLine(context.out, {{"command", "projects"},
                                    {"url", jsonText(url)},
                                    {"language", jsonText(language)},
                                    {"projects", std::move(projects)}});
    } else if (listing.entries().empty()) {
        context.out << "the descriptor lists no project\n";
    } else {
        TextTable table({"NAME", "VERSION", "NEWEST", "AUTHOR", "CREATED", "PACKAGE", "COMMENT"});
        for (const ProjectListing::Entry &entry : listing.entries()) {
            const vxproject::ProjectDescriptorEntry &p = entry.project;
            // Only the newest entry shows "yes"; the comment is flattened by oneLine so each row
            // stays on one line, while JSON keeps it as it is.
            table.addRow({p.name, p.version, entry.newest ? "yes" : "", p.author, p.creationDT, p.packageUrl,
                          oneLine(p.comment)});
        }
        table.print(context.out);
    }
    // A descriptor that cannot be parsed throws from the listing's constructor before anything is
    // printed, so reaching here means success.
    return ExitCode::OK;
}

} // namespace vezedcli
