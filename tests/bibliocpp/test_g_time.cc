/*
 * Tests the calendar helpers and the stopwatches against values worked by hand. Day numbers from
 * g_nb_jours are checked against known dates and weekdays, with the number mod 7 indexing
 * g_time_jour. They are then round-tripped through g_datecomplete over the range where it is
 * exact. Week numbers, today's date at UTC plus one hour, timespec arithmetic, and the MT_chrono
 * and g_chrono stopwatches follow. The helpers below use up CPU time and capture exception text,
 * so the stopwatch tests can see both measured time and the errors raised while a stopwatch runs.
 */
#include "g_time.h"
#include "mt_chrono.h"

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>
#include <string>

namespace {

// Keeps the optimiser from removing the loop.
volatile unsigned long sink;

// Runs n steps of a linear congruential recurrence and stores the result in the volatile sink, so
// the work cannot be skipped and the stopwatches have CPU time to measure.
void burn(long n) {
  unsigned long x = 1;
  for (long i = 0; i < n; ++i) x = x * 6364136223846793005UL + 1442695040888963407UL;
  sink = x;
}

// Formats g_datecomplete's result as d/m/y without zero padding, e.g. 730483 gives "1/1/2000".
std::string date_of(long n) {
  int d, m, y;
  g_datecomplete(n, d, m, y);
  return std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y);
}

// Calls f on c and returns the message of any std::logic_error it throws, or "no exception"; other
// exception types propagate to the test.
std::string what_of(void (*f)(const MT_chrono&), const MT_chrono& c) {
  try {
    f(c);
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return "no exception";
}

}  // namespace

TEST(GTime, DayNumbersWorkedByHand) {
  EXPECT_EQ(g_nb_jours(1, 1, 1), 364);
  EXPECT_EQ(g_nb_jours(31, 12, 1) + 1, g_nb_jours(1, 1, 2));
  // 365·1970 + (492 + 4 − 19) − 1; a Thursday.
  EXPECT_EQ(g_nb_jours(1, 1, 1970), 719526);
  // 0 is Monday: 719526 % 7 = 3, the fourth name, Jeudi.
  EXPECT_EQ(g_time_jour(static_cast<int>(g_nb_jours(1, 1, 1970) % 7)), "Jeudi");
  // 365·2000 + (499 + 4 − 19) − 1; a Saturday. 1 March 2024 is 60 days on, a Friday.
  EXPECT_EQ(g_nb_jours(1, 1, 2000), 730483);
  EXPECT_EQ(g_time_jour(static_cast<int>(g_nb_jours(1, 1, 2000) % 7)), "Samedi");
  EXPECT_EQ(g_time_jour(static_cast<int>(g_nb_jours(1, 3, 2024) % 7)), "Vendredi");
  EXPECT_EQ(g_nb_jours(1, 3, 2024) - g_nb_jours(1, 1, 2024), 60);
  EXPECT_EQ(g_nb_jours(1, 1, 2025) - g_nb_jours(1, 1, 2024), 366);

  EXPECT_EQ(g_nb_jours_annee_courante(1, 1, 2023), 0);
  EXPECT_EQ(g_nb_jours_annee_courante(1, 3, 2023), 59);
  EXPECT_EQ(g_nb_jours_annee_courante(1, 3, 2024), 60);
  EXPECT_EQ(g_annee_bissextile(1900), 0);
  EXPECT_EQ(g_annee_bissextile(2000), 1);
  EXPECT_EQ(g_annee_bissextile(2024), 1);

  // A day of 0, a month of 13 or a year of 0 is rejected with -1.
  EXPECT_EQ(g_nb_jours(0, 1, 2000), -1);
  EXPECT_EQ(g_nb_jours(1, 13, 2000), -1);
  EXPECT_EQ(g_nb_jours(1, 1, 0), -1);
  EXPECT_EQ(g_nb_jours(31, 2, 2023), g_nb_jours(3, 3, 2023));  // the day is not checked against the month

  EXPECT_EQ(g_time_jour(0), "Lundi");
  EXPECT_EQ(g_time_jour(6), "Dimanche");
  // An index outside 0-6 for days, or 0-11 for months, gives an empty string.
  EXPECT_EQ(g_time_jour(7), "");
  EXPECT_EQ(g_time_mois(11), "Decembre");
  EXPECT_EQ(g_time_mois(-1), "");
}

TEST(GTime, DateRoundTripOverItsExactRange) {
  EXPECT_EQ(date_of(g_nb_jours(1, 1, 2000)), "1/1/2000");
  EXPECT_EQ(date_of(g_nb_jours(29, 2, 2024)), "29/2/2024");
  EXPECT_EQ(date_of(719526), "1/1/1970");
  // 3 January of year 1 is 366, the first number of the exact range; n then tracks the number each
  // following date must have.
  long n = g_nb_jours(3, 1, 1);
  ASSERT_EQ(n, 366);
  int mismatches = 0;
  for (int y = 1; y <= 5284; ++y) {
    for (int m = 1; m <= 12; ++m) {
      int length = m == 2 ? 28 + g_annee_bissextile(y) : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
      for (int d = 1; d <= length; ++d) {
        long k = g_nb_jours(d, m, y);
        // Dates whose numbers fall outside 366..1930304 are skipped, so n advances only inside the
        // exact range.
        if (k < 366 || k > 1930304) continue;
        ASSERT_EQ(k, n) << d << "/" << m << "/" << y;  // consecutive dates, consecutive numbers
        ++n;
        int dd, mm, yy;
        g_datecomplete(k, dd, mm, yy);
        if (dd != d || mm != m || yy != y) ++mismatches;
      }
    }
  }
  // One past the last number checked, 1930304.
  EXPECT_EQ(n, 1930305);
  EXPECT_EQ(mismatches, 0);
  // Just outside: the estimated year is one off and the single correction step does not catch it.
  EXPECT_EQ(date_of(364), "31/12/0");
  EXPECT_EQ(date_of(1930305), "0/1/5285");
}

TEST(GTime, WeekNumbers) {
  // 2024 begins on a Monday: weeks start on 1, 8, ... January.
  EXPECT_EQ(g_numero_semaine(g_nb_jours(1, 1, 2024)), 1);
  EXPECT_EQ(g_numero_semaine(g_nb_jours(8, 1, 2024)), 2);
  // 2021 begins on a Friday: 1-3 January are in week 0, Monday 4 January begins week 1.
  EXPECT_EQ(g_numero_semaine(g_nb_jours(3, 1, 2021)), 0);
  EXPECT_EQ(g_numero_semaine(g_nb_jours(4, 1, 2021)), 1);
  // 2025 begins on a Wednesday, so its Monday-before is 30 December 2024: no wrap to week 1 at its end.
  EXPECT_EQ(g_numero_semaine(g_nb_jours(1, 1, 2025)), 1);
  EXPECT_EQ(g_numero_semaine(g_nb_jours(29, 12, 2025)), 53);
  EXPECT_EQ(g_numero_semaine(g_nb_jours(31, 12, 2025)), 53);
}

TEST(GTime, TodayAtUtcPlusOne) {
  // Each attempt brackets the call with two time() readings, so the expected value is only
  // compared when both readings are the same second.
  for (int attempt = 0; attempt < 100; ++attempt) {
    time_t before = time(nullptr);
    int s, mi, h, d, mo, y;
    g_date_aujourdhui(s, mi, h, d, mo, y);
    time_t after = time(nullptr);
    if (before != after) continue;  // a second boundary passed: try again
    // The expected date is UTC plus 3600 s broken down with gmtime_r, so the local time zone
    // setting plays no part.
    time_t shifted = before + 3600;
    struct tm utc;
    gmtime_r(&shifted, &utc);
    EXPECT_EQ(y, utc.tm_year + 1900);
    EXPECT_EQ(mo, utc.tm_mon + 1);
    EXPECT_EQ(d, utc.tm_mday);
    EXPECT_EQ(h, utc.tm_hour);
    EXPECT_EQ(mi, utc.tm_min);
    EXPECT_EQ(s, utc.tm_sec);
    return;
  }
  FAIL() << "no stable second";
}

TEST(Chrono, TimespecArithmetic) {
  // 0.6 s + 0.4 s carries into tv_sec: 1 s and 0 ns.
  timespec s = timespec_add({0, 600000000}, {0, 400000000});
  EXPECT_EQ(s.tv_sec, 1);
  EXPECT_EQ(s.tv_nsec, 0);
  // From 1.9 s to 3.1 s borrows a second: 1.2 s, with the later time as the second argument.
  timespec d = timespec_delta({1, 900000000}, {3, 100000000});
  EXPECT_EQ(d.tv_sec, 1);
  EXPECT_EQ(d.tv_nsec, 200000000);
}

TEST(Chrono, StopwatchesAccumulateAndNeverGoBack) {
  for (Clock::Type t : {Clock::Thread, Clock::Process}) {
    MT_chrono c(t);
    EXPECT_EQ(c.sec(), 0);
    EXPECT_EQ(c.nsec(), 0);
    c.start();
    c.start();  // already running: the first start counts
    burn(2000000);
    // Reading any counter while the stopwatch runs throws std::logic_error with these messages.
    EXPECT_EQ(what_of([](const MT_chrono& x) { x.sec(); }, c),
              "Can't retrieve the second counter while the chronometer is running.");
    EXPECT_EQ(what_of([](const MT_chrono& x) { x.double_sec(); }, c),
              "Can't retrieve the second counter while the chronometer is running.");
    EXPECT_EQ(what_of([](const MT_chrono& x) { x.nsec(); }, c),
              "Can't retrieve the nanosecond counter while the chronometer is running.");
    c.stop();
    double first = c.double_sec();
    EXPECT_GT(first, 0.0);
    EXPECT_GE(c.nsec(), 0);
    EXPECT_LT(c.nsec(), 1000000000);
    EXPECT_DOUBLE_EQ(first, c.sec() + c.nsec() / 1e9);
    burn(2000000);  // stopped: not counted
    EXPECT_EQ(c.double_sec(), first);
    c.stop();
    EXPECT_EQ(c.double_sec(), first);
    c.start();
    burn(2000000);
    c.stop();
    EXPECT_GT(c.double_sec(), first);
    c.reset();
    EXPECT_EQ(c.double_sec(), 0.0);
  }

  g_chrono g;
  EXPECT_EQ(g.resolution(), 1000000);
  EXPECT_EQ(g.CumulGet(), 0);
  g.Go();
  burn(2000000);
  long ticks = g.StopAndAdd();
  EXPECT_GT(ticks, 0);
  long ms = g.Stop();
  EXPECT_GE(ms, ticks / 1000);
  EXPECT_GE(g.Get(), ms);
  g.Go();
  burn(2000000);
  long more = g.StopAndAdd();
  // The second StopAndAdd returns more than the first, and CumulGet equals that value divided by
  // 1000.
  EXPECT_GT(more, ticks);
  EXPECT_EQ(g.CumulGet(), more / 1000);
}
