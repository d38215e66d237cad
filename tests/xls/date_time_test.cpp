// Dates for readers: serials to calendar dates and back in both date systems, checked against xlrd's
// own conversion (the mapping below serial 60 included), and which number formats show dates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "kalo/date_time.h"
#include "kalo/engine_error.h"
#include "kalo/utf_text.h"
#include "support/expect_engine_error.h"
#include "support/run_process.h"

namespace kalo::xls {
namespace {

using kalo::testing::ExpectEngineError;

// Prints fields as they stand, without checking them, so it can also name the impossible dates of
// the refusal test. With a four-digit year the date takes exactly ten characters, which the
// round-trip test relies on to cut it off.
std::string Text(const TDateTimeParts& aParts) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", aParts.Year, aParts.Month, aParts.Day,
                  aParts.Hour, aParts.Minute, aParts.Second, aParts.Millisecond);
    return text;
}

struct TSerial {
    double Serial;
    bool Is1904;
};

// What xlrd.xldate_as_datetime makes of each serial, one line each, in the form of Text.
std::vector<std::string> XlrdDates(const std::vector<TSerial>& aSerials) {
    // Each argument has the form serial/mode, where mode 1 selects the 1904 system. The output
    // format has to stay the same as in Text, because the lines are compared as strings.
    std::string script =
        "import sys, xlrd\n"
        "for arg in sys.argv[1:]:\n"
        "    serial, mode = arg.split('/')\n"
        "    d = xlrd.xldate.xldate_as_datetime(float(serial), int(mode))\n"
        "    print('%04d-%02d-%02d %02d:%02d:%02d.%03d' % (d.year, d.month, d.day, d.hour, d.minute, d.second,"
        " d.microsecond // 1000))\n";
    std::vector<std::string> command{kalo::testing::kSystemPython, "-c", script};
    for (const TSerial& s : aSerials) {
        char arg[48];
        // Seventeen significant digits are enough to carry a double through text unchanged, so
        // Python converts the very serial the C++ side is given.
        std::snprintf(arg, sizeof arg, "%.17g/%d", s.Serial, s.Is1904 ? 1 : 0);
        command.push_back(arg);
    }
    const auto run = kalo::testing::RunProcess(command);
    // This is an EXPECT because gtest's fatal assertions can't be used in a function that returns
    // a value. After a failed run the function still returns whatever lines it got, and the caller
    // checks their number.
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::string> lines;
    std::stringstream out(run.Out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
}

TEST(DateTime, SerialsGiveTheDatesXlrdGives) {
    // 59.999999995 is 0.432 ms short of midnight, so to the nearest millisecond it belongs to the
    // next day. 45291.99999999 is 0.864 ms short and stays at 23:59:59.999.
    const std::vector<TSerial> serials = {
        // The 1900 system: day 0, the days before and around the 29 February 1900 that never was,
        // times of day, the end of a day rounding into the next, the last day there is.
        {0, false}, {0.25, false}, {1, false}, {31.5, false}, {59, false}, {59.75, false}, {59.999999995, false},
        {60, false}, {60.5, false}, {61, false}, {366, false}, {1462, false}, {36526.999988425926, false},
        {45000.123456789, false}, {45291.99999999, false}, {2958465, false}, {2958465.9999884, false},
        // The 1904 system: day 0 is its first day; no 1900 quirk.
        {0, true}, {0.5, true}, {59, true}, {60, true}, {61, true}, {1461.75, true}, {43538.000694444, true},
        {2957003, true}, {2957003.99998, true},
    };
    // All serials go to a single Python process, and the answers are matched to them by position.
    const std::vector<std::string> expected = XlrdDates(serials);
    // Has to be fatal: with fewer lines than serials the loop below would index past the end of
    // expected.
    ASSERT_EQ(expected.size(), serials.size());
    for (std::size_t i = 0; i < serials.size(); ++i)
        EXPECT_EQ(Text(SerialToDateTime(serials[i].Serial, serials[i].Is1904)), expected[i])
            << serials[i].Serial << (serials[i].Is1904 ? " (1904)" : " (1900)");
}

TEST(DateTime, DatesGoToSerialsAndBack) {
    for (const bool is1904 : {false, true}) {
        SCOPED_TRACE(is1904 ? "1904" : "1900");
        // Every day of the first years and of the last year, each at a time of day.
        const double last = is1904 ? 2957003 : 2958465;
        // The conditional is the whole step, since += binds no tighter than it: 2999 is followed
        // by 3000, and 3000 by 3997. The long stride keeps the loop over millions of days short.
        for (double day = is1904 ? 0 : 1; day <= last; day += day < 3000 || day > last - 400 ? 1 : 997) {
            if (!is1904 && day == 60) continue;  // the 29 February 1900 reads as the 28th: no way back
            // Half a day and one second, 12:00:01. The sum is seldom an exact double, so the
            // conversion has to round to the millisecond to give .000 below.
            const double serial = day + 0.5 + 1.0 / 86400;
            const TDateTimeParts parts = SerialToDateTime(serial, is1904);
            EXPECT_EQ(Text(parts).substr(10), " 12:00:01.000");
            // The tolerance of 1e-9 days is about 0.09 ms, well under the millisecond that the
            // parts can hold.
            EXPECT_NEAR(DateTimeToSerial(parts, is1904), serial, 1e-9) << Text(parts);
            // The serial that comes back may differ from the first in its last bits, but it has to
            // give the same parts in every field.
            EXPECT_EQ(SerialToDateTime(DateTimeToSerial(parts, is1904), is1904), parts);
        }
    }
    const TDateTimeParts first1900{1899, 12, 31, 0, 0, 0, 0};
    EXPECT_EQ(DateTimeToSerial(first1900, false), 0);
    // 28 February gives 59 and 1 March gives 61, so no date maps to 60. That is why the loop above
    // can't take serial 60 there and back.
    EXPECT_EQ(DateTimeToSerial(TDateTimeParts{1900, 2, 28, 0, 0, 0, 0}, false), 59);
    EXPECT_EQ(DateTimeToSerial(TDateTimeParts{1900, 3, 1, 0, 0, 0, 0}, false), 61);
    EXPECT_EQ(DateTimeToSerial(TDateTimeParts{1904, 1, 1, 0, 0, 0, 0}, true), 0);
    // The same day is 0 in the 1904 system and 1462 in the 1900 system, which is the distance
    // between the two.
    EXPECT_EQ(DateTimeToSerial(TDateTimeParts{1904, 1, 1, 0, 0, 0, 0}, false), 1462);
    // The last millisecond of the calendar. Its fraction of a day has no exact double, so the
    // comparison allows a few units in the last place.
    EXPECT_DOUBLE_EQ(DateTimeToSerial(TDateTimeParts{9999, 12, 31, 23, 59, 59, 999}, false), 2958465 + 86399.999 / 86400);
}

TEST(DateTime, SerialsAndDatesOutsideTheCalendarAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each system is tested just outside its range: below zero, even by a thousandth, and one day
    // past the last, 2958465 for 1900 and 2957003 for 1904.
    ExpectEngineError([] { SerialToDateTime(-1, false); }, "Invalid date serial (-1)");
    ExpectEngineError([] { SerialToDateTime(-0.001, true); }, "Invalid date serial (-0.001)");
    ExpectEngineError([] { SerialToDateTime(2958466, false); }, "Invalid date serial (2958466)");
    ExpectEngineError([] { SerialToDateTime(2957004, true); }, "Invalid date serial (2957004)");
    // The lambda has to capture nan, as a const double is not a constant expression. The infinity
    // below is made inside its lambda and needs no capture.
    ExpectEngineError([=] { SerialToDateTime(nan, false); }, "Invalid date serial (nan)");
    ExpectEngineError([] { SerialToDateTime(std::numeric_limits<double>::infinity(), false); },
                      "Invalid date serial (inf)");

    // The expected number is Year * 10000 + Month * 100 + Day, without the time. So 24:00 on 1
    // January 2023 is reported as 20230101, and year 10000 gives the nine digits 100000101. The
    // rows put one field at a time out of range, or take a date just before a system's first day.
    // 29 February 1900 is refused as a date although serial 60 can be read.
    const struct {
        TDateTimeParts Parts;
        bool Is1904;
        const char* Message;
    } refused[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, false, "Invalid date serial (18991230)"},
        {{1903, 12, 31, 23, 59, 59, 999}, true, "Invalid date serial (19031231)"},
        {{1900, 2, 29, 0, 0, 0, 0}, false, "Invalid date serial (19000229)"},
        {{2023, 4, 31, 0, 0, 0, 0}, false, "Invalid date serial (20230431)"},
        {{2023, 13, 1, 0, 0, 0, 0}, false, "Invalid date serial (20231301)"},
        {{2023, 1, 0, 0, 0, 0, 0}, true, "Invalid date serial (20230100)"},
        {{2023, 1, 1, 24, 0, 0, 0}, false, "Invalid date serial (20230101)"},
        {{2023, 1, 1, 0, 60, 0, 0}, false, "Invalid date serial (20230101)"},
        {{2023, 1, 1, 0, 0, -1, 0}, false, "Invalid date serial (20230101)"},
        {{2023, 1, 1, 0, 0, 0, 1000}, true, "Invalid date serial (20230101)"},
        {{10000, 1, 1, 0, 0, 0, 0}, false, "Invalid date serial (100000101)"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(Text(r.Parts));
        ExpectEngineError([&] { DateTimeToSerial(r.Parts, r.Is1904); }, r.Message);
    }
}

TEST(DateTime, DateFormatsAreToldFromNumberFormatsAsDateTimeOrBoth) {
    constexpr TDateTimeKind N = TDateTimeKind::None, D = TDateTimeKind::Date, T = TDateTimeKind::Time,
                            DT = TDateTimeKind::DateTime;
    // The rows pin down how letters are read. An m is minutes beside h or s, or in elapsed
    // brackets, as in mm:ss and [mm], and otherwise a month, as in mmmm. Letters that are quoted,
    // escaped, inside a colour name or right after _ or * don't count, so _m0 and [Red]0.00 are
    // numbers. The first section decides: yyyy;0.00 is a date, but 0.0;[Red]dd/mm is not.
    const struct {
        const char16_t* Format;
        TDateTimeKind Kind;
    } formats[] = {
        // Built-in formats (14-22, 45-47) and the number formats beside them.
        {u"M/D/YY", D}, {u"D-MMM-YY", D}, {u"D-MMM", D}, {u"MMM-YY", D}, {u"h:mm AM/PM", T}, {u"h:mm:ss AM/PM", T},
        {u"h:mm", T}, {u"h:mm:ss", T}, {u"M/D/YY h:mm", DT}, {u"mm:ss", T}, {u"[h]:mm:ss", T}, {u"mm:ss.0", T},
        {u"General", N}, {u"", N}, {u"0", N}, {u"0.00", N}, {u"#,##0", N}, {u"#,##0.00", N}, {u"0%", N},
        {u"0.00E+00", N}, {u"# ?/?", N}, {u"@", N}, {u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)", N},
        // Custom formats: locales, colours, conditions, quoted and escaped text, elapsed time.
        {u"yyyy-mm-dd", D}, {u"DD/MM/YYYY HH:MM:SS", DT}, {u"[$-409]mmmm d, yyyy;@", D},
        {u"[$-F800]dddd\\, mmmm dd\\, yyyy", D}, {u"[Red]dd/mm", D}, {u"[mm]:ss", T}, {u"[ss]", T}, {u"[mm]", T},
        {u"mmmm", D}, {u"d\\-m", D}, {u"yyyy;0.00", D}, {u"d \"h\" mmm", D}, {u"dd\\h", D}, {u"[Red]d/m/y", D},
        {u"yyyy-mm-dd h:mm", DT}, {u"0.00 \"days\"", N}, {u"0 \\d", N}, {u"[Red]0.00", N}, {u"[$€-2] #,##0.00", N},
        {u"[>=100]0;0.0", N}, {u"\"Date: \"0", N}, {u"0.0;[Red]dd/mm", N}, {u"#,##0 \"m\"", N}, {u"_m0", N},
        {u"*d0", N},
    };
    for (const auto& f : formats) {
        // Converted to UTF-8 so that a failure names the format in readable form, the one with the
        // euro sign included.
        SCOPED_TRACE(Utf16ToUtf8(f.Format));
        EXPECT_EQ(DateTimeFormatKind(f.Format), f.Kind);
        // The yes-or-no function has to agree with the kind: true for dates, times and both, false
        // only for None.
        EXPECT_EQ(IsDateTimeFormat(f.Format), f.Kind != N);
    }
}

}  // namespace
}  // namespace kalo::xls
