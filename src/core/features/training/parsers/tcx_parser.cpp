#include "core/features/training/parsers/tcx_parser.h"

#include <charconv>
#include <cmath>

#include "core/common/date_helpers.h"
#include "core/common/numeric_helpers.h"
#include "core/features/training/parsers/xml_document.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

using xml::Element;

const QString kTrainingCenter = QStringLiteral("http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2");
const QString kActivityExtension = QStringLiteral("http://www.garmin.com/xmlschemas/ActivityExtension/v2");

// A Training Center element: in its namespace under any prefix, or unprefixed whatever the default
// namespace (files in no namespace or in an older or foreign default namespace were always read by name).
bool isTcx(const Element& e, QStringView name) {
  return e.localName == name && (e.namespaceUri == kTrainingCenter || e.prefix.isEmpty());
}

// An activity extension element: in its namespace, or under the customary prefix "ns3".
bool isExtension(const Element& e, QStringView name) {
  return e.localName == name && (e.namespaceUri == kActivityExtension || e.prefix == u"ns3");
}

const Element* child(const Element* e, QStringView name) {
  if (!e) return nullptr;
  for (const Element& c : e->children)
    if (isTcx(c, name)) return &c;
  return nullptr;
}

const Element* extension(const Element* e, QStringView name) {
  if (!e) return nullptr;
  for (const Element& c : e->children)
    if (isExtension(c, name)) return &c;
  return nullptr;
}

std::string textOrEmpty(const Element* e) { return e ? e->textUtf8() : std::string(); }

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal number: optional sign, digits with an optional fraction, optional exponent.
double readReal(std::string_view text, const char* what) {
  const std::string_view t = trimmed(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  }
  if (digits > 0 && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  if (digits == 0 || i != t.size())
    throw FormatError(std::string("Invalid number for ") + what + ": \"" + std::string(text) + "\"");
  // from_chars, not strtod: the process locale may use a decimal comma.
  const std::string_view number = t.front() == '+' ? t.substr(1) : t;
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size())
    throw FormatError(std::string("Invalid number for ") + what + ": \"" + std::string(text) + "\"");
  return value;
}

int64_t readInteger(std::string_view text, const char* what) {
  std::string_view t = trimmed(text);
  // One sign at most: from_chars reads a "-" itself, so a "+" is taken off only when no "-" follows it.
  if (!t.empty() && t.front() == '+' && (t.size() < 2 || t[1] != '-')) t.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw FormatError(std::string("Invalid integer for ") + what + ": \"" + std::string(text) + "\"");
  return value;
}

DateTime readDateTime(std::string_view text, const char* what) {
  if (auto t = DateTime::tryParse(trimmed(text))) return *t;
  throw FormatError(std::string("Invalid date-time for ") + what + ": \"" + std::string(text) + "\"");
}

int64_t floorMillis(const DateTime& t) {
  const int64_t us = t.microsecondsSinceEpoch();
  return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

// A present element must read; a missing one counts as 0.
double lapReal(const Element* lap, QStringView name, const char* what) {
  const Element* e = child(lap, name);
  return e ? readReal(e->textUtf8(), what) : 0.0;
}
int64_t lapInteger(const Element* e, const char* what) { return e ? readInteger(e->textUtf8(), what) : 0; }

void readTrackpoint(const Element& tp, Lap& lap) {
  const Element* timeElement = child(&tp, u"Time");
  if (!timeElement) throw FormatError("Trackpoint without Time");
  const DateTime t = readDateTime(timeElement->textUtf8(), "Trackpoint Time");

  const Element* position = child(&tp, u"Position");
  const std::string lat = textOrEmpty(child(position, u"LatitudeDegrees"));
  const std::string lon = textOrEmpty(child(position, u"LongitudeDegrees"));
  if (!lat.empty() || !lon.empty())
    lap.positionSamples.insert(t, GeoPoint{readReal(lat, "LatitudeDegrees"), readReal(lon, "LongitudeDegrees")});

  const std::string hr = textOrEmpty(child(child(&tp, u"HeartRateBpm"), u"Value"));
  if (!hr.empty()) lap.hrSamples.insert(t, readInteger(hr, "HeartRateBpm"));

  const Element* tpx = extension(child(&tp, u"Extensions"), u"TPX");
  const std::string speed = textOrEmpty(extension(tpx, u"Speed"));
  if (!speed.empty()) lap.speedSamples.insert(t, readReal(speed, "Speed"));

  std::string cadence = textOrEmpty(child(&tp, u"Cadence"));
  if (cadence.empty()) cadence = textOrEmpty(extension(tpx, u"RunCadence"));
  if (!cadence.empty()) lap.cadenceSamples.insert(t, readReal(cadence, "Cadence"));

  const std::string watts = textOrEmpty(extension(tpx, u"Watts"));
  if (!watts.empty()) lap.powerSamples.insert(t, readReal(watts, "Watts"));

  const std::string altitude = textOrEmpty(child(&tp, u"AltitudeMeters"));
  if (!altitude.empty()) lap.altitudeSamples.insert(t, readReal(altitude, "AltitudeMeters"));

  const std::string distance = textOrEmpty(child(&tp, u"DistanceMeters"));
  if (!distance.empty()) lap.distanceSamples.insert(t, readReal(distance, "DistanceMeters"));
}

std::optional<Lap> readLap(const Element& lapElement) {
  const Element* track = child(&lapElement, u"Track");
  if (!track) return std::nullopt;
  const QString* startText = lapElement.attribute(u"StartTime");
  const DateTime start = readDateTime(startText ? startText->toStdString() : std::string(), "Lap StartTime");
  const Element* last = track->lastChild();
  if (!last) throw FormatError("Track without points");
  const Element* lastTime = child(last, u"Time");
  if (!lastTime) throw FormatError("Last track point without Time");
  const DateTime end = readDateTime(lastTime->textUtf8(), "Track end Time");

  const double seconds = lapReal(&lapElement, u"TotalTimeSeconds", "TotalTimeSeconds");
  // Whole seconds must fit the duration type; beyond some 285,000 years the text cannot be a lap.
  if (!(std::fabs(seconds) < 9.0e12)) throw FormatError("Invalid number for TotalTimeSeconds");
  Lap lap(std::to_string(floorMillis(start)), start, end,
          std::chrono::duration_cast<Duration>(std::chrono::seconds(static_cast<int64_t>(seconds))));
  lap.sessionId = lap.id;
  lap.totalDistance = lapReal(&lapElement, u"DistanceMeters", "DistanceMeters");
  lap.speedMax = lapReal(&lapElement, u"MaximumSpeed", "MaximumSpeed");
  lap.caloriesTotal = lapInteger(child(&lapElement, u"Calories"), "Calories");
  lap.hrAverage = lapInteger(child(child(&lapElement, u"AverageHeartRateBpm"), u"Value"), "AverageHeartRateBpm");
  lap.hrMax = lapInteger(child(child(&lapElement, u"MaximumHeartRateBpm"), u"Value"), "MaximumHeartRateBpm");
  lap.triggerMethod = textOrEmpty(child(&lapElement, u"TriggerMethod"));
  for (const Element& tp : track->children)
    if (isTcx(tp, u"Trackpoint")) readTrackpoint(tp, lap);
  return lap;
}

}  // namespace

namespace tcx_parser {

std::string parseManufacturer(std::string_view authorName, std::string_view productName) {
  if (authorName == "Polar Flow Mobile Viewer") return "polar";
  if (authorName == "Connect Api") return "garmin";
  if (QString::fromUtf8(productName.data(), static_cast<qsizetype>(productName.size()))
          .toLower()
          .contains(u"polar"))
    return "polar";
  return "unknown";
}

Device parseDevice(const xml::Document& document) {
  const Element* root = document.root();
  const Element* activity = child(child(root, u"Activities"), u"Activity");
  const Element* creator = child(activity, u"Creator");
  Device device;
  device.product = textOrEmpty(child(creator, u"Name"));
  device.manufacturer = parseManufacturer(textOrEmpty(child(child(root, u"Author"), u"Name")), device.product);
  device.deviceType = "unknown";
  // The unit's serial number when the creator gives one, else its product id, else empty.
  const Element* serial = child(creator, u"UnitId");
  if (!serial) serial = child(creator, u"ProductId");
  device.serialNumber = textOrEmpty(serial);
  return device;
}

}  // namespace tcx_parser

std::optional<TrainingSession> parseTcx(std::string_view text) {
  const xml::Document document =
      xml::Document::parse(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
  const Element* root = document.root();
  if (!isTcx(*root, u"TrainingCenterDatabase")) return std::nullopt;
  const Element* activities = child(root, u"Activities");
  if (!activities) return std::nullopt;
  const Element* activity = child(activities, u"Activity");
  if (!activity) throw FormatError("Activities without an Activity");
  const QString* sportAttribute = activity->attribute(u"Sport");
  const std::string sport = sportAttribute ? sportAttribute->toStdString() : std::string();

  std::vector<Lap> laps;
  for (const Element& e : activity->children)
    if (e.localName == u"Lap")
      if (auto lap = readLap(e)) laps.push_back(std::move(*lap));
  if (laps.empty()) throw FormatError("No lap has a Track");

  const Device device = tcx_parser::parseDevice(document);
  const std::string segmentId = laps.front().id;
  for (Lap& lap : laps) lap.subSessionId = segmentId;

  const DateTime start = laps.front().startTime;
  const DateTime end = laps.back().endTime;
  TrainingSubSession segment(segmentId, start, end, end.difference(start));
  segment.sessionId = segmentId;
  segment.type = sport;
  segment.totalDistance = sumFromLaps(laps, [](const Lap& l) { return l.totalDistance; });
  segment.caloriesTotal = sumFromLaps(laps, [](const Lap& l) { return l.caloriesTotal; });
  segment.speedMax = findHighestFromLaps(laps, [](const Lap& l) { return l.speedMax; });
  segment.hrAverage = static_cast<int64_t>(calcAverageFromLaps(laps, [](const Lap& l) { return l.hrAverage; }));
  segment.hrMax = static_cast<int64_t>(findHighestFromLaps(laps, [](const Lap& l) { return l.hrMax; }));
  segment.laps = std::move(laps);

  TrainingSession session(segmentId, sport, device.manufacturer, dateOnly(start), start, end, end.difference(start));
  session.device = device;
  session.totalDistance = segment.totalDistance;
  session.caloriesTotal = segment.caloriesTotal;
  session.speedMax = segment.speedMax;
  session.hrAverage = segment.hrAverage;
  session.hrMax = segment.hrMax;
  session.sessions.push_back(std::move(segment));
  return session;
}

}  // namespace kestrun
