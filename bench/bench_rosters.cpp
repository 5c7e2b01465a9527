// The Rosters page on the large generated term: picking the term in the term popup until the grid and its
// frame (header boxes, counts, dates, shift buttons and statistics) are painted.
#include "Fixtures.h"
#include "TermFixtures.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/pages/rosters/cc_Rosters.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PickLargeTerm(benchmark::State& state) {
    const auto info = TermFixtures::BuildLargeTermDocument();
    // A later term without a roster, for the page to open on and to leave from.
    Fixtures::Exec({QStringLiteral("INSERT INTO Terms (Term_ID, Year, TermNo, StartDate, EndDate) VALUES "
                                   "(2, 2030, 1, '2030-01-28', '2030-07-28')")});
    cc_Rosters page;
    page.resize(1400, 860);
    page.show();
    for (auto _ : state) {
        state.PauseTiming();
        page.pum_Term()->setCurrentIndex(1);
        state.ResumeTiming();
        page.pum_Term()->setCurrentIndex(0);
        page.repaint();
    }
    state.counters["days"] = info.days;
    state.counters["registrars"] = info.registrars;
    state.counters["shifts"] = info.shifts;
}
BENCHMARK(BM_PickLargeTerm)->Unit(benchmark::kMillisecond);

} // namespace
