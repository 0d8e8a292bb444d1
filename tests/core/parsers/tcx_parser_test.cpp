// TCX files to sessions: hand-written files, one converted by gpsbabel, and a table of broken documents.
#include <gtest/gtest.h>

#include <optional>

#include "core/features/training/parsers/tcx_parser.h"
#include "core/features/training/parsers/xml_document.h"
#include "core/kernel/errors.h"
#include "core/parsers/parser_test_support.h"
#include "core/vocab/test_support.h"

namespace kestrun {
namespace {

using namespace parsers_test;

DateTime utc(int h, int mi, int s = 0) { return DateTime::utc(2024, 5, 4, h, mi, s); }

TrainingSession parseFile(const std::string& name) {
  auto s = parseTcx(readText(fixture(name)));
  if (!s) throw std::runtime_error("no session from " + name);
  return *s;
}

class Tcx : public testing::Test {
 protected:
  test::ScopedTimeZone tz_{"Europe/Helsinki"};
};

TEST_F(Tcx, GarminFileWithNs3Extensions) {
  const TrainingSession s = parseFile("garmin_ns3.tcx");
  EXPECT_EQ(s.id, "1714802400000");
  EXPECT_EQ(s.type, "Running");
  EXPECT_EQ(s.integration, "garmin");  // author "Connect Api"
  EXPECT_EQ(s.startTime, utc(6, 0));
  EXPECT_EQ(s.endTime, utc(6, 45));
  EXPECT_EQ(s.duration, std::chrono::seconds(2700));
  EXPECT_EQ(s.date, DateTime::local(2024, 5, 4));
  ASSERT_TRUE(s.device);
  EXPECT_EQ(s.device->product, "Forerunner 965");
  EXPECT_EQ(s.device->manufacturer, "garmin");
  EXPECT_EQ(s.device->serialNumber, "3456789012");
  EXPECT_EQ(s.device->deviceType, "unknown");

  ASSERT_EQ(s.sessions.size(), 1u);
  const TrainingSubSession& seg = s.sessions[0];
  EXPECT_EQ(seg.id, "1714802400000");
  EXPECT_EQ(seg.sessionId, "1714802400000");
  EXPECT_EQ(seg.type, "Running");
  // The lap without a track is skipped; the prefixed lap counts; the second activity is not read.
  ASSERT_EQ(seg.laps.size(), 3u);
  EXPECT_EQ(seg.hrAverage, 100);  // (150 + 151 + 0) / 3
  EXPECT_EQ(seg.hrMax, 170);
  EXPECT_EQ(seg.caloriesTotal, 110);
  EXPECT_DOUBLE_EQ(seg.speedMax, 4.5);
  EXPECT_DOUBLE_EQ(seg.totalDistance, 5000.5);
  EXPECT_EQ(s.hrAverage, 100);
  EXPECT_EQ(s.caloriesTotal, 110);

  const Lap& a = seg.laps[0];
  EXPECT_EQ(a.id, "1714802400000");
  EXPECT_EQ(a.sessionId, a.id);
  EXPECT_EQ(a.subSessionId, seg.id);
  EXPECT_EQ(a.duration, std::chrono::seconds(1799));
  EXPECT_EQ(a.endTime, utc(6, 30));
  EXPECT_EQ(a.triggerMethod, "Manual");
  EXPECT_EQ(a.type, "");
  // Two trackpoints at 06:00:10: one entry holding the second one's heart rate.
  ASSERT_EQ(a.hrSamples.size(), 3u);
  EXPECT_EQ(*a.hrSamples.find(utc(6, 0, 10)), 145);
  EXPECT_DOUBLE_EQ(*a.cadenceSamples.find(utc(6, 0)), 80.0);      // Cadence wins over RunCadence
  EXPECT_DOUBLE_EQ(*a.cadenceSamples.find(utc(6, 0, 10)), 85.0);  // RunCadence when Cadence is missing
  EXPECT_DOUBLE_EQ(*a.speedSamples.find(utc(6, 0, 10)), 3.2);
  EXPECT_DOUBLE_EQ(*a.powerSamples.find(utc(6, 0)), 250.0);
  EXPECT_EQ(a.positionSamples.size(), 1u);
  EXPECT_DOUBLE_EQ(a.positionSamples.front().second.latitude, 60.17);
  EXPECT_DOUBLE_EQ(*a.altitudeSamples.find(utc(6, 0)), 20.5);
  EXPECT_DOUBLE_EQ(*a.distanceSamples.find(utc(6, 0)), 0.0);
  // Only the first track counts, and the lap ends at its last point.
  const Lap& b = seg.laps[1];
  EXPECT_EQ(b.endTime, utc(6, 40));
  EXPECT_EQ(b.hrSamples.size(), 2u);
  EXPECT_EQ(seg.laps[2].id, "1714804800000");
}

TEST_F(Tcx, FileWithoutNamespacesReadsUndeclaredNs3Only) {
  const TrainingSession s = parseFile("no_namespace_ns3.tcx");
  // No zone designator: local times.
  EXPECT_EQ(s.startTime, DateTime::local(2024, 5, 4, 8, 0));
  EXPECT_FALSE(s.startTime.isUtc());
  EXPECT_EQ(s.integration, "polar");  // the creator's name contains Polar in some case
  EXPECT_EQ(s.device->serialNumber, "V2-123");
  const Lap& lap = s.sessions.at(0).laps.at(0);
  EXPECT_EQ(lap.speedSamples.size(), 1u);  // the undeclared "ax:" prefix is no extension
  EXPECT_DOUBLE_EQ(lap.speedSamples.front().second, 8.5);
  EXPECT_EQ(lap.powerSamples.size(), 1u);
}

TEST_F(Tcx, ElementsMatchedByNamespaceWhateverThePrefix) {
  const TrainingSession s = parseFile("prefixed_namespaces.tcx");
  EXPECT_EQ(s.type, "Other");
  EXPECT_EQ(s.integration, "polar");  // author "Polar Flow Mobile Viewer"
  EXPECT_EQ(s.startTime, DateTime::utc(2024, 5, 4, 4, 0));
  EXPECT_TRUE(s.startTime.isUtc());
  const Lap& lap = s.sessions.at(0).laps.at(0);
  EXPECT_EQ(lap.speedSamples.size(), 1u);  // an element of another namespace named TPX is not read
  EXPECT_DOUBLE_EQ(lap.speedSamples.front().second, 2.5);
  EXPECT_DOUBLE_EQ(lap.powerSamples.front().second, 100.0);
  EXPECT_EQ(s.device->product, "");
  EXPECT_EQ(s.device->serialNumber, "");
}

// Made with: gpsbabel -i gpx -f gpsbabel_run.gpx -o gtrnctr,course=0,sport=Running -F gpsbabel_run.tcx (1.8.0)
TEST_F(Tcx, GpsbabelConversionWithDefaultNamespaceExtensions) {
  const TrainingSession s = parseFile("gpsbabel_run.tcx");
  EXPECT_EQ(s.type, "Running");
  EXPECT_EQ(s.integration, "unknown");
  EXPECT_EQ(s.duration, std::chrono::seconds(60));
  const Lap& lap = s.sessions.at(0).laps.at(0);
  EXPECT_EQ(lap.hrSamples.size(), 13u);
  EXPECT_EQ(lap.positionSamples.size(), 13u);
  EXPECT_EQ(lap.cadenceSamples.size(), 13u);
  EXPECT_EQ(lap.speedSamples.size(), 12u);  // TPX in the extension namespace declared as the default
  EXPECT_DOUBLE_EQ(lap.speedSamples.front().second, 1.243);
  EXPECT_EQ(lap.hrMax, 180);
  EXPECT_DOUBLE_EQ(lap.totalDistance, 74.6);
}

std::string document(const std::string& lapsXml, const std::string& activityAttributes = R"( Sport="Running")") {
  return R"(<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2">)"
         "<Activities><Activity" +
         activityAttributes + ">" + lapsXml + "</Activity></Activities></TrainingCenterDatabase>";
}

std::string lap(const std::string& summary, const std::string& points,
                const std::string& start = R"( StartTime="2024-05-04T06:00:00Z")") {
  return "<Lap" + start + ">" + summary + "<Track>" + points + "</Track></Lap>";
}

const std::string kPoint = "<Trackpoint><Time>2024-05-04T06:00:05Z</Time></Trackpoint>";

TEST_F(Tcx, NoActivityDataGivesNoSession) {
  const std::string cases[] = {
      "<Other/>",
      R"(<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2"/>)",
      // Prefixed names count only in the Training Center namespace.
      R"(<x:TrainingCenterDatabase xmlns:x="urn:some:other"><x:Activities/></x:TrainingCenterDatabase>)",
      R"(<TrainingCenterDatabase xmlns:x="urn:some:other"><x:Activities><x:Activity/></x:Activities></TrainingCenterDatabase>)",
  };
  for (const auto& text : cases) EXPECT_EQ(parseTcx(text), std::nullopt) << text;
}

// Unprefixed names are read whatever the default namespace, as files without the current namespace always were.
TEST_F(Tcx, UnprefixedElementsReadInAnyDefaultNamespace) {
  const std::string body = "<Activities><Activity Sport=\"Biking\"><Lap StartTime=\"2024-05-04T06:00:00Z\">"
                           "<Calories>7</Calories><Track>" + kPoint + "</Track></Lap></Activity></Activities>";
  for (const char* ns : {"", R"( xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v1")",
                         R"( xmlns="urn:some:other")"}) {
    const std::string text = std::string("<TrainingCenterDatabase") + ns + ">" + body + "</TrainingCenterDatabase>";
    const auto s = parseTcx(text);
    ASSERT_TRUE(s) << ns;
    EXPECT_EQ(s->type, "Biking") << ns;
    EXPECT_EQ(s->caloriesTotal, 7) << ns;
    EXPECT_EQ(s->endTime, utc(6, 0, 5)) << ns;
  }
  // Activities in a foreign default namespace but without an Activity fail like any such file.
  EXPECT_THROW(parseTcx(R"(<TrainingCenterDatabase xmlns="urn:some:other"><Activities/></TrainingCenterDatabase>)"),
               FormatError);
}

TEST_F(Tcx, EachFailureRaises) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"not well-formed", "<TrainingCenterDatabase><Activities>"},
      {"empty text", ""},
      {"Activities without Activity",
       R"(<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2"><Activities/></TrainingCenterDatabase>)"},
      {"no lap has a track", document("<Lap StartTime=\"2024-05-04T06:00:00Z\"/>")},
      {"no laps at all", document("")},
      {"StartTime missing", document(lap("", kPoint, ""))},
      {"StartTime not a date-time", document(lap("", kPoint, R"( StartTime="yesterday")"))},
      {"StartTime beyond the representable times", document(lap("", kPoint, R"( StartTime="+999999-01-01T00:00:00Z")"))},
      {"track without points", document("<Lap StartTime=\"2024-05-04T06:00:00Z\"><Track/></Lap>")},
      {"last track element without Time", document(lap("", kPoint + "<Trackpoint/>"))},
      {"last Time unreadable", document(lap("", "<Trackpoint><Time>soon</Time></Trackpoint>"))},
      {"empty Calories", document(lap("<Calories></Calories>", kPoint))},
      {"fractional Calories", document(lap("<Calories>12.5</Calories>", kPoint))},
      {"Calories with two signs", document(lap("<Calories>+-12</Calories>", kPoint))},
      {"Calories as a lone sign", document(lap("<Calories>+</Calories>", kPoint))},
      {"TotalTimeSeconds not a number", document(lap("<TotalTimeSeconds>long</TotalTimeSeconds>", kPoint))},
      {"TotalTimeSeconds out of range", document(lap("<TotalTimeSeconds>1e300</TotalTimeSeconds>", kPoint))},
      {"average heart rate not a number",
       document(lap("<AverageHeartRateBpm><Value>x</Value></AverageHeartRateBpm>", kPoint))},
      {"trackpoint without Time", document(lap("", "<Trackpoint><AltitudeMeters>1</AltitudeMeters></Trackpoint>" + kPoint))},
      {"lone latitude",
       document(lap("", "<Trackpoint><Time>2024-05-04T06:00:01Z</Time><Position><LatitudeDegrees>60</LatitudeDegrees>"
                        "</Position></Trackpoint>"))},
      {"heart rate with a fraction",
       document(lap("", "<Trackpoint><Time>2024-05-04T06:00:01Z</Time><HeartRateBpm><Value>140.5</Value>"
                        "</HeartRateBpm></Trackpoint>"))},
      {"altitude not a number",
       document(lap("", "<Trackpoint><Time>2024-05-04T06:00:01Z</Time><AltitudeMeters>high</AltitudeMeters></Trackpoint>"))},
      {"infinite distance",
       document(lap("", "<Trackpoint><Time>2024-05-04T06:00:01Z</Time><DistanceMeters>inf</DistanceMeters></Trackpoint>"))},
  };
  for (const Case& c : cases) EXPECT_THROW(parseTcx(c.text), FormatError) << c.what;
}

// The session's date is the calendar day the start shows: the UTC day for a "Z" time, the local day otherwise.
TEST_F(Tcx, DateIsTheDayTheStartShows) {
  const std::string late = "<Trackpoint><Time>2024-05-04T23:40:00Z</Time></Trackpoint>";
  const auto utcStart = parseTcx(document(lap("", late, R"( StartTime="2024-05-04T23:30:00Z")")));
  ASSERT_TRUE(utcStart);
  EXPECT_EQ(utcStart->date, DateTime::local(2024, 5, 4));  // 02:30 on 5 May in Helsinki
  const std::string localLate = "<Trackpoint><Time>2024-05-05T02:40:00</Time></Trackpoint>";
  const auto localStart = parseTcx(document(lap("", localLate, R"( StartTime="2024-05-05T02:30:00")")));
  ASSERT_TRUE(localStart);
  EXPECT_EQ(localStart->date, DateTime::local(2024, 5, 5));
}

TEST_F(Tcx, MissingSummaryElementsCountAsZero) {
  const auto s = parseTcx(document(lap("", kPoint), ""));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->type, "");
  const Lap& l = s->sessions[0].laps[0];
  EXPECT_EQ(l.caloriesTotal, 0);
  EXPECT_EQ(l.duration.count(), 0);
  EXPECT_EQ(l.triggerMethod, "");
  EXPECT_EQ(s->device->product, "");
  EXPECT_EQ(s->integration, "unknown");
  // Numbers are read with white space around them ignored.
  const auto spaced = parseTcx(document(lap("<Calories> 42\n</Calories><DistanceMeters> 1.5 </DistanceMeters>", kPoint)));
  EXPECT_EQ(spaced->caloriesTotal, 42);
  EXPECT_DOUBLE_EQ(spaced->totalDistance, 1.5);
}

TEST_F(Tcx, ExternalEntitiesAreNeverFetched) {
  const std::string text =
      "<?xml version=\"1.0\"?><!DOCTYPE TrainingCenterDatabase [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>" +
      document(lap("<TriggerMethod>&ext;</TriggerMethod>", kPoint));
  try {
    const auto s = parseTcx(text);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sessions[0].laps[0].triggerMethod, "");
  } catch (const FormatError&) {
    SUCCEED();  // refusing the document is as good
  }
}

TEST(TcxManufacturer, AuthorThenProductName) {
  using tcx_parser::parseManufacturer;
  EXPECT_EQ(parseManufacturer("Polar Flow Mobile Viewer", "Forerunner"), "polar");
  EXPECT_EQ(parseManufacturer("Connect Api", "Polar H10"), "garmin");
  EXPECT_EQ(parseManufacturer("", "my pOlAr watch"), "polar");
  EXPECT_EQ(parseManufacturer("Strava", "Edge"), "unknown");
  EXPECT_EQ(parseManufacturer("", ""), "unknown");
}

TEST(XmlDocument, DeepNestingIsRefusedNotRecursedInto) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_THROW(parseTcx(deep), FormatError);
  std::string fine;
  for (int i = 0; i < 200; ++i) fine += "<a>";
  fine += "x";
  for (int i = 0; i < 200; ++i) fine += "</a>";
  EXPECT_EQ(xml::Document::parse(QByteArray::fromStdString(fine)).root()->text().toStdString(), "x");
}

TEST(XmlDocument, DeepTextKeepsOrderAndWhiteSpace) {
  const auto doc = xml::Document::parse("<a>x <b>y<![CDATA[<z>]]></b> w</a>");
  EXPECT_EQ(doc.root()->text().toStdString(), "x y<z> w");
  EXPECT_EQ(doc.root()->children.at(0).text().toStdString(), "y<z>");
}


// The plain-document reader must build what the stream reader builds, and leave it every document it cannot.
void expectSameTree(const xml::Element& a, const xml::Element& b, const std::string& where) {
  EXPECT_EQ(a.prefix, b.prefix) << where;
  EXPECT_EQ(a.localName, b.localName) << where;
  EXPECT_EQ(a.namespaceUri, b.namespaceUri) << where;
  EXPECT_EQ(a.attributes, b.attributes) << where;
  EXPECT_EQ(a.textUtf8(), b.textUtf8()) << where;
  ASSERT_EQ(a.children.size(), b.children.size()) << where;
  for (size_t i = 0; i < a.children.size(); ++i)
    expectSameTree(a.children[i], b.children[i], where + "/" + a.children[i].localName.toStdString());
}

void expectSameResult(const std::string& text) {
  const QByteArray bytes = QByteArray::fromStdString(text);
  std::optional<xml::Document> viaReader;
  std::string readerError;
  try {
    viaReader.emplace(xml::Document::parseWithStreamReader(bytes));
  } catch (const FormatError& e) {
    readerError = e.what();
  }
  if (!viaReader) {
    try {
      xml::Document::parse(bytes);
      ADD_FAILURE() << "accepted what the stream reader refuses: " << text;
    } catch (const FormatError& e) {
      EXPECT_EQ(std::string(e.what()), readerError) << text;
    }
    return;
  }
  const xml::Document doc = xml::Document::parse(bytes);
  expectSameTree(*doc.root(), *viaReader->root(), text.substr(0, 60));
}

TEST(XmlDocument, PlainReaderBuildsWhatTheStreamReaderBuilds) {
  for (const char* name : {"garmin_ns3.tcx", "gpsbabel_run.tcx", "no_namespace_ns3.tcx", "prefixed_namespaces.tcx"})
    expectSameResult(readText(fixture(name)));
  const std::vector<std::string> documents = {
      "<a/>",
      "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n<a>\r\n x\r y &lt;&amp;&gt;&quot;&apos; </a>\n",
      "<?xml version='1.0'?><a xmlns='urn:d' xmlns:p=\"urn:p\"><p:b c = 'v' d=\"w\"/><b xmlns='urn:e'>t</b><c/></a>",
      "<a><b>1</b> <b>2</b>tail<c/></a >",
      "<a xmlns:q=\"urn:q\"><q:b><q:c xmlns:q=\"urn:r\">x</q:c></q:b><u:d>y</u:d></a>",
      "<a x=\"1\" x=\"2\"/>",            // attribute given twice
      "<a><b></a></b>",                  // crossed tags
      "<a>x</a><b/>",                    // two roots
      "<a>x",                            // unclosed
      "<a:b:c/>",                        // two colons
      "<a>&unknown;</a>",                // undefined entity
      "<a>&#65;&#x42;</a>",              // character references
      "<a><!-- note --><![CDATA[<z>]]></a>",
      "<a b=\"x\ny\">\x01</a>",
      "<a>caf\xC3\xA9</a>",
      "<a>\xC3</a>",                     // broken UTF-8
      " <?xml version=\"1.0\"?><a/>",   // declaration not first
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>",
      "<a>]]></a>",
      "",
      "text",
  };
  for (const auto& text : documents) expectSameResult(text);
}

}  // namespace
}  // namespace kestrun
