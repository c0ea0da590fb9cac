/*
 * Maps the configured paper name to a resolution and a page direction, and derives the canvas
 * geometry from them. ConfigureJob has to run before ComputePageGeometry, which reads the job's
 * fields rather than the configuration.
 */
#include "drivers/drv-mw140/mw140_paper.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/margin_offset.h"
#include "printer_config/prn_config.h"

namespace quillory::mw140 {

namespace {

struct NamedPaper {
  std::u16string_view name;
  Mw140Paper paper;
};

constexpr NamedPaper kPapers[] = {
    {u"A7 (74mm x 105mm)", {300, 0}},
    {u"A4 to A7 reduction", {102, 0}},
    {u"A4 to A7 reduction(2 page)", {144, 1}},
};

} // namespace

Mw140Paper PaperFor(std::u16string_view paperName) {
  for (const NamedPaper& named : kPapers)
    if (named.name == paperName) return named.paper;
  // The first table entry doubles as the fallback, so the plain A7 sheet must stay at the top.
  return kPapers[0].paper;
}

int FontFactor(int resolution) {
  if (resolution == 300) return 27;
  if (resolution == 102) return 10;
  return 15;
}

void ConfigureJob(Mw140Job* job) {
  PrnConfig config;
  ReadConfig(&config); // a missing configuration leaves the names empty: A7, no margin
  const Mw140Paper paper = PaperFor(config.paperName);
  job->resolution = paper.resolution;
  job->twoPage = paper.twoPage;
  job->marginDots = MarginOffsetDots(config.leftMargin, paper.resolution);
  job->raster.orientation = paper.twoPage;
}

int ComputePageGeometry(RasterJob* raster, PageGeometry* geometry) {
  if (!raster || !geometry) return PRN_ERR_NO_JOB;
  // Valid only for a RasterJob that sits inside an Mw140Job, as its first field.
  const Mw140Job* job = AsMw140Job(raster);
  geometry->inDots = true;
  geometry->widthDots = kCanvasDots;
  geometry->heightDots = kCanvasLines;
  geometry->resolution = job->resolution;
  if (job->twoPage) {
    geometry->leftOffset = 0;
    // Set in two-page mode alone; on a plain sheet the caller's value stays as it was.
    geometry->pageHeightCut = job->marginDots;
  } else {
    geometry->leftOffset = job->marginDots;
  }
  return PRN_OK;
}

} // namespace quillory::mw140
