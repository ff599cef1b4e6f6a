#include "demo/DateText.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace {

const QDate kDayZero(1899, 12, 30);

}  // namespace

QString FormatDate(double value) {
  // The day is the integer part taken towards zero; on this scale a value
  // before day zero has its time of day as a positive fraction as well.
  QDate date = kDayZero.addDays(static_cast<qint64>(std::trunc(value)));
  return QString::asprintf("%04d/%02d/%02d", date.year(), date.month(), date.day());
}

bool TextToDate(const QString& text, double* value) {
  static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})/([0-9]{1,2})/([0-9]{1,2})$"));
  QRegularExpressionMatch m = pattern.match(text.trimmed());
  if (!m.hasMatch()) return false;
  QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return false;
  *value = static_cast<double>(kDayZero.daysTo(date));
  return true;
}
