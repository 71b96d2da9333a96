// A describe answer for a large project carries thousands of descriptions. Parsing them
// must cost about what parsing the same JSON texts costs, not much more.
#include "vxprotocol/parsers/DescribeParser.h"

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <boost/json.hpp>

#include <string>
#include <vector>

namespace {

constexpr int EXPRESSIONS = 10000;

struct Descriptions {
    std::vector<std::string> names;
    std::vector<std::string> jsonTexts;
    std::vector<vxprotocol::Expression> expressions;
};

const Descriptions &descriptions()
{
    // Built once on the first call and shared by both benchmarks, so neither times the
    // construction of the texts.
    static const Descriptions made = [] {
        Descriptions d;
        const char *types[] = {"T_INT", "T_UINTHEX", "T_LONGLONG", "T_STRING"};
        for (int i = 0; i < EXPRESSIONS; ++i) {
            // Ten values share a pump: i = 123 gives "Simulation.Pump12.value123".
            d.names.push_back("Simulation.Pump" + std::to_string(i / 10) + ".value" + std::to_string(i));
            // The type cycles every four entries; for example, i = 7 gives T_STRING with bounds
            // "a" to "z", default "m", and "wr" of 7 % 2 = 1.
            const std::string type = types[i % 4];
            const bool text = type == "T_STRING";
            d.jsonTexts.push_back(R"({"group":"pumps","type":")" + type + R"(","rd":1,"wr":)" + std::to_string(i % 2) +
                                  R"(,"flags":0,"min":")" + (text ? "a" : "0") + R"(","max":")" +
                                  (text ? "z" : "1000") + R"(","default":")" + (text ? "m" : "20") + R"("})");
            // Each expression takes its name and a view of the JSON text just appended.
            d.expressions.emplace_back(d.names.back(), std::string_view(d.jsonTexts.back()));
        }
        return d;
    }();
    return made;
}

void BM_BaselineJsonParse(benchmark::State &state)
{
    const Descriptions &d = descriptions();
    for (auto _ : state) {
        for (const std::string &text : d.jsonTexts) {
            // Only the generic parse of each text is timed; the result is kept alive so the call
            // cannot be dropped.
            benchmark::DoNotOptimize(boost::json::parse(text));
        }
    }
    // Items count descriptions, so both sides report a rate per description.
    state.SetItemsProcessed(state.iterations() * EXPRESSIONS);
}

void BM_DescribeParserParse(benchmark::State &state)
{
    const Descriptions &d = descriptions();
    for (auto _ : state) {
        for (const vxprotocol::Expression &expression : d.expressions) {
            benchmark::DoNotOptimize(vxprotocol::parsers::DescribeParser(expression).parse());
        }
    }
    state.SetItemsProcessed(state.iterations() * EXPRESSIONS);
}

BENCHMARK(BM_BaselineJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescribeParserParse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Passes only if the describe parser takes at most twice the time of the plain JSON parse.
    return vezedbench::runRatioBenchmarks(argc, argv, {{"BM_DescribeParserParse", "BM_BaselineJsonParse", 2.0}});
}
