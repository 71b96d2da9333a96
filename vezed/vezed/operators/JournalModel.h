#pragma once

#include "vezed/operators/JournalEntry.h"
#include "vezed/support/ObjectListModel.h"
#include "vezed/support/ThreadHandOver.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace vezed {

// The journal page's list: the operator journal's records, newest first, at most `limit` of
// them, filtered by a time span, a kind and a text. Reading, the chain check and the export run
// on the thread pool and answer through the model's hand-over; a newer request makes an
// older answer void, so the list always shows the last filter asked for.
class JournalModel : public RecordListModel<JournalEntry> {
    Q_OBJECT
    // The journal's folder; by default the working directory's.
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(Span span READ span WRITE setSpan NOTIFY spanChanged)
    // Only records of this kind; empty: every kind.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    // Only records whose kind, operator or fields hold this text (any case); empty: all.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Older matching records were left out for the limit.
    Q_PROPERTY(bool limited READ limited NOTIFY loaded)
    Q_PROPERTY(QStringList kinds READ kinds NOTIFY loaded)
    // What the kind filter offers: "All kinds" first, then `kinds`; and where `kind` is in it.
    Q_PROPERTY(QStringList kindChoices READ kindChoices NOTIFY loaded)
    Q_PROPERTY(int kindIndex READ kindIndex NOTIFY loaded)
    // Why the journal could not be read; empty when it could.
    Q_PROPERTY(QString readProblem READ readProblem NOTIFY loaded)
    Q_PROPERTY(Verdict verdict READ verdict NOTIFY verdictChanged)
    // The chain check's answer in words: how much holds, or the first break with its file and line.
    Q_PROPERTY(QString verdictText READ verdictText NOTIFY verdictChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)

public:
    enum Span { SPAN_TODAY, SPAN_WEEK, SPAN_ALL };
    Q_ENUM(Span)
    enum Verdict { VERDICT_NONE, VERDICT_CHECKING, VERDICT_INTACT, VERDICT_BROKEN, VERDICT_UNREADABLE };
    Q_ENUM(Verdict)

    enum Roles { TimeRole = Qt::UserRole + 1, TimeMsRole, KindRole, OperatorRole, TextRole };

    static constexpr int DEFAULT_LIMIT = 5000;

    explicit JournalModel(QObject *parent = nullptr);

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    Span span() const { return m_span; }
    void setSpan(Span span);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString text() const { return m_text; }
    void setText(const QString &text);
    int limit() const { return m_limit; }
    void setLimit(int limit);

    bool loading() const { return m_loading; }
    bool limited() const { return m_limited; }
    QStringList kinds() const { return m_kinds; }
    QStringList kindChoices() const { return QStringList{tr("All kinds")} + m_kinds; }
    int kindIndex() const { return m_kind.isEmpty() ? 0 : static_cast<int>(m_kinds.indexOf(m_kind)) + 1; }
    QString readProblem() const { return m_readProblem; }
    Verdict verdict() const { return m_verdict; }
    QString verdictText() const { return m_verdictText; }
    bool exporting() const { return m_exporting; }

    // Reads the journal anew with the current filter.
    Q_INVOKABLE void refresh();
    // Follows every link of the chain; the answer comes as `verdict`.
    Q_INVOKABLE void verify();
    // Writes the span's records (every kind and text) as CSV to `path`; `exported` answers.
    Q_INVOKABLE void exportCsv(const QString &path);

signals:
    void folderChanged();
    void spanChanged();
    void kindChanged();
    void textChanged();
    void limitChanged();
    void loadingChanged();
    void loaded();
    void verdictChanged();
    void exportingChanged();
    // `problem` is empty when `count` records were written.
    void exported(int count, const QString &problem);

protected:
    void customEvent(QEvent *event) override;

private:
    // The first time the span covers, in ms since 1970; none for every record.
    std::optional<std::int64_t> spanStartMs() const;
    void setLoading(bool loading);
    void setVerdict(Verdict verdict, const QString &text);

    QString m_folder;
    Span m_span = SPAN_TODAY;
    QString m_kind;
    QString m_text;
    int m_limit = DEFAULT_LIMIT;
    bool m_loading = false;
    bool m_limited = false;
    QStringList m_kinds;
    QString m_readProblem;
    Verdict m_verdict = VERDICT_NONE;
    QString m_verdictText;
    bool m_exporting = false;
    // Which request's answer the model waits for; an older one is dropped.
    std::uint64_t m_readNumber = 0;
    std::uint64_t m_verifyNumber = 0;
    // Last: goes first, so no answer reaches a model being destroyed.
    ThreadCallHandOver m_handedOver;
};

} // namespace vezed
