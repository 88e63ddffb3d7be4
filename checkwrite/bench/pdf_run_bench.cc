// A PDF check run of n checks, each page saved as it is put out (a new
// file made durable and put in place), in a temporary directory: the time
// per run, the checks per second, and the size of the finished file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "checkwrite/check_form.h"
#include "checkwrite/check_pdf.h"
#include "records/run_state.h"

namespace {

CheckFace sampleCheck(int n) {
  CheckFace face;
  face.number = std::to_string(2000 + n);
  face.amount = "21373373.73";
  face.words =
      "TWENTY-ONE MILLION THREE HUNDRED SEVENTY-THREE THOUSAND THREE HUNDRED "
      "SEVENTY-THREE AND 73/100 DOLLARS";
  face.date = "122226";
  face.payeeName = "NORTHERN ILLINOIS GAS COMPANY";
  face.payeeAddress = "PO BOX 190";
  face.cityLine = "AURORA, IL 60507-0190";
  for (int i = 1; i <= 9; ++i) {
    face.lines.push_back({"50" + std::to_string(10 * i), "REPAIRS AND MAINTENANCE", "2374819.30",
                          "INVOICE 2026-" + std::to_string(100 + i), "PROP"});
  }
  face.lineTotal = face.amount;
  return face;
}

void BM_PdfRun(benchmark::State& state) {
  const int checks = static_cast<int>(state.range(0));
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("pdf-bench-" + std::to_string(::getpid())))
          .string();
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/run.pdf";
  for (auto _ : state) {
    PdfCheckOutput pdf(path, PdfPlacement{dir, 0, 0});
    if (!pdf.open()) state.SkipWithError("the PDF did not open");
    for (int n = 0; n < checks; ++n) {
      if (!pdf.put(checkSections(CheckFormType::kC, sampleCheck(n)))) {
        state.SkipWithError("a check did not go out");
        break;
      }
    }
    pdf.close();
  }
  state.counters["checks_per_s"] = benchmark::Counter(
      static_cast<double>(checks), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PdfRun)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
