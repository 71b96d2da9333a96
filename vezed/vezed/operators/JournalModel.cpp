/*
 * Runs the journal page's three jobs, reading, chain checking and CSV export, on the global thread
 * pool with copies of the folder and filter taken on the GUI thread. Each job ends by adding a
 * call to the hand-over's sender, and customEvent hands those events back so the call runs on the
 * model's thread. Reading and checking stamp each request with a rising number, and an answer
 * whose number is no longer the latest is dropped; export has no number.
 */
#include "vezed/operators/JournalModel.h"

#include "vezed/operators/JournalModelQuery.h"
#include "vezed/support/ApplicationThread.h"
#include "vezed/support/Paths.h"

#include "vxrecords/JournalExport.h"
#include "vxrecords/JournalVerifier.h"

#include <QDate>
#include <QDateTime>
#include <QThreadPool>

#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

namespace vezed {

namespace {

constexpr std::int64_t WEEK_DAYS = 7;

// The records as list rows, made where they were read and handed to the GUI thread.
JournalModel::Records entriesOf(const std::vector<JournalModelRow> &rows)
{
    JournalModel::Records entries;
    entries.reserve(static_cast<qsizetype>(rows.size()));
    for (const JournalModelRow &row : rows) {
        auto entry = QSharedPointer<JournalEntry>::create(row.timeMs, row.kind, row.operatorName, row.text);
        // Each entry is created on a pool thread and moved here, before the model or any other
        // thread can reach it.
        moveToApplicationThread(entry.data());
        entries.append(std::move(entry));
    }
    return entries;
}

QString whatWentWrong(const std::exception_ptr &error)
{
    try {
        // Rethrowing is the only way to read an exception_ptr: a std::exception gives its what(),
        // anything else a translated fallback.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return JournalModel::tr("unknown error");
    }
}

} // namespace

JournalModel::JournalModel(QObject *parent)
    : RecordListModel<JournalEntry>({{TimeRole, "time"},
                                     {TimeMsRole, "timeMs"},
                                     {KindRole, "kind"},
                                     {OperatorRole, "operator", "operatorName"},
                                     {TextRole, "text"}},
                                    parent),
      m_folder(getJournalDirectoryPath()), m_handedOver(this, runCallsInOrder(this))
{
}

void JournalModel::setFolder(const QString &folder)
{
    if (folder != m_folder) {
        m_folder = folder;
        emit folderChanged();
        // A verdict belongs to the folder it checked, so a new folder clears it to VERDICT_NONE
        // with no text.
        setVerdict(VERDICT_NONE, {});
    }
}

void JournalModel::setSpan(Span span)
{
    if (span != m_span) {
        m_span = span;
        emit spanChanged();
    }
}

void JournalModel::setKind(const QString &kind)
{
    if (kind != m_kind) {
        m_kind = kind;
        emit kindChanged();
    }
}

void JournalModel::setText(const QString &text)
{
    if (text != m_text) {
        m_text = text;
        emit textChanged();
    }
}

void JournalModel::setLimit(int limit)
{
    // Zero or a negative limit becomes 1, so a read always asks for at least one record.
    limit = std::max(limit, 1);
    if (limit != m_limit) {
        m_limit = limit;
        emit limitChanged();
    }
}

std::optional<std::int64_t> JournalModel::spanStartMs() const
{
    const QDate today = QDate::currentDate();
    switch (m_span) {
    case SPAN_TODAY:
        return today.startOfDay().toMSecsSinceEpoch();
    case SPAN_WEEK:
        // Seven days including today: on a Sunday, 1 - 7 = -6 days back is the Monday before, from
        // its midnight.
        return today.addDays(1 - WEEK_DAYS).startOfDay().toMSecsSinceEpoch();
    case SPAN_ALL:
        break;
    }
    return std::nullopt;
}

void JournalModel::refresh()
{
    // A later refresh raises m_readNumber again, and the answer of this read is then thrown away
    // unseen.
    const std::uint64_t number = ++m_readNumber;
    JournalModelQuery query;
    query.fromMs = spanStartMs();
    query.kind = m_kind;
    query.text = m_text;
    query.limit = static_cast<std::size_t>(m_limit);
    // The worker gets copies of the folder and the filter, so setter calls made meanwhile cannot
    // change a read already under way.
    const std::filesystem::path folder = m_folder.toStdString();
    setLoading(true);
    QThreadPool::globalInstance()->start([sender = m_handedOver.sender(), this, number, folder, query] {
        std::shared_ptr<Records> entries = std::make_shared<Records>();
        auto result = std::make_shared<JournalModelQueryResult>();
        QString problem;
        try {
            *result = queryJournal(folder, query);
            *entries = entriesOf(result->rows);
            // The rows are already turned into entries; clearing them leaves the result carried
            // back holding only `limited` and `kinds`.
            result->rows.clear();
        } catch (...) {
            problem = whatWentWrong(std::current_exception());
        }
        // `this` is used only on the GUI thread, where the hand-over runs nothing once it is gone.
        sender.add([this, number, entries, result, problem] {
            // A newer refresh was asked for meanwhile; its own answer will fill the list, so this
            // one changes nothing, not even `loading`.
            if (number != m_readNumber) {
                return;
            }
            replaceAll(std::move(*entries));
            m_limited = result->limited;
            m_kinds = result->kinds;
            m_readProblem = problem;
            setLoading(false);
            // limited, kinds, kindChoices, kindIndex and readProblem all notify through `loaded`,
            // so it is emitted only after every one of them is set.
            emit loaded();
        });
    });
}

void JournalModel::verify()
{
    const std::uint64_t number = ++m_verifyNumber;
    const std::filesystem::path folder = m_folder.toStdString();
    setVerdict(VERDICT_CHECKING, tr("Checking the journal…"));
    QThreadPool::globalInstance()->start([sender = m_handedOver.sender(), this, number, folder] {
        Verdict verdict = VERDICT_INTACT;
        QString text;
        try {
            const vxrecords::JournalVerification result = vxrecords::verifyJournal(folder);
            if (result.intact()) {
                text = tr("Intact: every link of %n record(s) holds.", "", static_cast<int>(result.records));
            } else {
                // Only the first problem is told, with its file and line, even when the check
                // found several.
                const vxrecords::JournalProblem &first = result.problems.front();
                verdict = VERDICT_BROKEN;
                text = tr("Broken: %1, line %2: %3")
                           .arg(QString::fromStdString(first.file))
                           .arg(first.line)
                           .arg(QString::fromStdString(first.what));
            }
        } catch (...) {
            // An exception from the check is not a break in the chain: it is told apart as
            // VERDICT_UNREADABLE.
            verdict = VERDICT_UNREADABLE;
            text = tr("The journal cannot be read: %1").arg(whatWentWrong(std::current_exception()));
        }
        sender.add([this, number, verdict, text] {
            if (number == m_verifyNumber) {
                setVerdict(verdict, text);
            }
        });
    });
}

void JournalModel::exportCsv(const QString &path)
{
    const std::filesystem::path folder = m_folder.toStdString();
    const std::filesystem::path target = path.toStdString();
    const vxrecords::JournalExportRange range{spanStartMs(), std::nullopt};
    // No request number here: every export answer clears the flag, even if another export started
    // meanwhile.
    m_exporting = true;
    emit exportingChanged();
    QThreadPool::globalInstance()->start([sender = m_handedOver.sender(), this, folder, target, range] {
        std::uint64_t count = 0;
        QString problem;
        try {
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            if (!out) {
                problem = tr("%1 cannot be written.").arg(QString::fromStdString(target.string()));
            } else {
                count = vxrecords::exportJournal(folder, range, vxrecords::JournalExportFormat::Csv, out);
                // Flushing before the check makes a failure on the last buffered bytes show as a
                // write problem too.
                out.flush();
                if (!out) {
                    problem = tr("%1 cannot be written.").arg(QString::fromStdString(target.string()));
                }
            }
        } catch (...) {
            problem = whatWentWrong(std::current_exception());
        }
        sender.add([this, count, problem] {
            m_exporting = false;
            emit exportingChanged();
            emit exported(static_cast<int>(count), problem);
        });
    });
}

void JournalModel::setLoading(bool loading)
{
    if (loading != m_loading) {
        m_loading = loading;
        emit loadingChanged();
    }
}

void JournalModel::setVerdict(Verdict verdict, const QString &text)
{
    if (verdict != m_verdict || text != m_verdictText) {
        m_verdict = verdict;
        m_verdictText = text;
        emit verdictChanged();
    }
}

void JournalModel::customEvent(QEvent *event)
{
    // The hand-over takes its own events and runs the calls they carry; any other event goes on to
    // QObject.
    if (!m_handedOver.handle(event)) {
        QObject::customEvent(event);
    }
}

} // namespace vezed
