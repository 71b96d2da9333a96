/*
 * Constructors only; the default one takes QLocale's default locale.
 */
#include "vezed/i18n/LangInfo.h"

namespace vezed::i18n {

LangInfo::LangInfo(QObject *parent) : QObject(parent) {}

LangInfo::LangInfo(const QLocale &locale, QObject *parent) : QObject(parent), m_locale(locale) {}

} // namespace vezed::i18n
