/*
 * Builds the record of an ended attempt from its case, its end and what the run left, then gives
 * it a why.
 */
#include "sweep/case_recorder.h"

#include "platform/child.h"
#include "sweep/why.h"

namespace sweep {

Record attempt_record(const CaseFile& file, const Case& c, const AttemptEnd& end, const Classified& left,
                      const std::string& err_text, long long job) {
  Record record = ended_record(file, c, left, end.start, end.wall, job);
  record.digest = end.digest;
  // Without a start there is no run to explain, so the system's message is the why and why_of is
  // not asked.
  if (!end.korva.started) {
    record.why = end.start_error;
    return record;
  }
  WhyFacts facts;
  facts.outcome = record.outcome;
  facts.code = record.code;
  facts.run_type = record.run_type;
  facts.from_outside = end.from_outside;
  facts.timeout = end.timeout;
  facts.ended_after = end.ended_after;
  facts.err_text = err_text;
  facts.korva_end = platform::abnormal_end_text(end.korva.end);
  record.why = why_of(facts);
  return record;
}

}  // namespace sweep
