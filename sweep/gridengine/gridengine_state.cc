/*
 * Reads the text that qstat, qconf and qsub print by searching it for literal tags and prefixes,
 * without an XML parser. Both XML readers first look for <job_info, then hand for_each_element a
 * lambda that gets the bounds of one entry at a time and picks its fields out with element. Digits
 * go through read_number, so a number is taken whole or not at all. The functions that return
 * argument lists give the words whose answers these readers expect; nothing is kept between calls,
 * and running the tools is left to the caller.
 */
#include "sweep/gridengine/gridengine_state.h"

#include <cstdlib>

#include "sweep/file_text.h"

namespace sweep {

namespace {

// Digits alone, up to eighteen of them.
bool read_number(const std::string& text, unsigned long long& value) {
  // Signs and blanks, which strtoull would accept, are refused here. Eighteen digits stay below
  // 10^18, so neither the conversion nor a later cast to long long can overflow.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

// The text of <tag>...</tag> within [from, to) of xml; false when it is not there.
bool element(const std::string& xml, std::size_t from, std::size_t to, const std::string& tag, std::string& text) {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  const std::size_t start = xml.find(open, from);
  // The search is not bounded by to: for an entry without the tag it runs on into a later entry,
  // and this check keeps that entry's text from being taken for this one's.
  if (start == std::string::npos || start >= to) return false;
  const std::size_t end = xml.find(close, start);
  if (end == std::string::npos || end > to) return false;
  text = xml.substr(start + open.size(), end - start - open.size());
  return true;
}

// Calls take(from, to) for the inside of each <tag ...>...</tag> of xml;
// false when one is not closed or take says so.
template <typename Take>
bool for_each_element(const std::string& xml, const std::string& tag, Take take) {
  const std::string open = "<" + tag, close = "</" + tag + ">";
  for (std::size_t at = 0; (at = xml.find(open, at)) != std::string::npos;) {
    const std::size_t after = at + open.size();
    // The name must end here, or a longer tag that merely begins with the same letters would count
    // as an element.
    if (after >= xml.size() || (xml[after] != '>' && xml[after] != ' ')) {
      at = after;
      continue;
    }
    const std::size_t end = xml.find(close, after);
    // The first bound passed is the '<' of the opening tag, not the text after it;
    // parse_qstat_tasks relies on this to read the state attribute.
    if (end == std::string::npos || !take(at, end)) return false;
    at = end + close.size();
  }
  return true;
}

// Task ids as qstat writes them: "7", "4-10:1", "1,3,5-9:2".
bool parse_task_list(const std::string& text, std::vector<std::size_t>& ids) {
  ids.clear();
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    unsigned long long first = 0, last = 0, step = 1;
    if (const std::size_t colon = item.find(':'); colon != std::string::npos) {
      // A step of 0 would keep the loop below from ever ending.
      if (!read_number(item.substr(colon + 1), step) || step == 0) return false;
      item.erase(colon);
    }
    const std::size_t dash = item.find('-');
    // Without a dash the substr takes the whole item. An empty item, as after the comma of "1,",
    // fails here and with it the whole list.
    if (!read_number(item.substr(0, dash), first)) return false;
    last = first;
    if (dash != std::string::npos && (!read_number(item.substr(dash + 1), last) || last < first)) return false;
    // No array is larger than the cell allows, at most 2^31 - 1 tasks.
    if (last > 2147483647ull) return false;
    // With last below 2^31 and step below 10^18 the sum cannot wrap. "1,3,5-9:2" gives 1, 3, 5, 7,
    // 9.
    for (unsigned long long id = first; id <= last; id += step) ids.push_back(std::size_t(id));
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

}  // namespace

std::vector<std::string> qstat_arguments() { return {"-xml", "-g", "d"}; }

bool parse_qstat_tasks(const std::string& xml, std::vector<GridTask>& tasks) {
  tasks.clear();
  // Tells an answer that lists no jobs, which is true with no tasks, from an error message or
  // empty output.
  if (xml.find("<job_info") == std::string::npos) return false;
  return for_each_element(xml, "job_list", [&](std::size_t from, std::size_t to) {
    std::string number, state, ids;
    unsigned long long job = 0;
    if (!element(xml, from, to, "JB_job_number", number) || !read_number(number, job) ||
        !element(xml, from, to, "state", state))
      return false;
    // A job that is no array is none of a sweep's.
    if (!element(xml, from, to, "tasks", ids)) return true;
    std::vector<std::size_t> list;
    if (!parse_task_list(ids, list)) return false;
    // The 24 characters are exactly the literal's length, its closing quote left off. The
    // attribute has to come first in the tag, or the entry counts as not pending.
    const bool pending = xml.compare(from, 24, "<job_list state=\"pending") == 0;
    for (const std::size_t id : list) tasks.push_back(GridTask{(long long)job, id, state, pending});
    return true;
  });
}

std::vector<std::string> queue_summary_arguments() { return {"-g", "c", "-xml"}; }

bool parse_queue_summary(const std::string& xml, std::vector<ClusterQueue>& queues) {
  queues.clear();
  if (xml.find("<job_info") == std::string::npos) return false;
  return for_each_element(xml, "cluster_queue_summary", [&](std::size_t from, std::size_t to) {
    ClusterQueue q;
    std::string total;
    unsigned long long slots = 0;
    // total counts busy slots too: a queue with 3 of its 4 slots in use still offers 4.
    if (!element(xml, from, to, "name", q.name) || !element(xml, from, to, "total", total) ||
        !read_number(total, slots))
      return false;
    q.slots = std::size_t(slots);
    queues.push_back(q);
    return true;
  });
}

bool parse_max_aj_tasks(const std::string& conf, std::size_t& most) {
  for (const std::string& line : split_lines(conf)) {
    // The blank at the end of the prefix, its thirteenth character, keeps out settings whose
    // longer name begins the same way.
    if (line.compare(0, 13, "max_aj_tasks ") != 0) continue;
    unsigned long long value = 0;
    const std::size_t start = line.find_first_not_of(' ', 13);
    if (start == std::string::npos || !read_number(line.substr(start, line.find_last_not_of(" \r") + 1 - start), value))
      return false;
    most = std::size_t(value);
    return true;
  }
  return false;
}

QueueRequest queue_request(const std::vector<std::string>& qsub_words) {
  QueueRequest request;
  // The last word is never taken as an option, since no value follows it; a lone "-q" thus leaves
  // every queue allowed.
  for (std::size_t i = 0; i + 1 < qsub_words.size(); ++i) {
    const std::string& w = qsub_words[i];
    if (w == "-q") {
      // A later -q replaces the queues of an earlier one.
      request.queues.clear();
      const std::string& list = qsub_words[++i];
      for (std::size_t from = 0;;) {
        const std::size_t comma = list.find(',', from);
        const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const std::string queue = item.substr(0, item.find('@'));
        if (!queue.empty()) request.queues.push_back(queue);
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    } else if (w == "-pe" && i + 2 < qsub_words.size()) {
      const std::string& range = qsub_words[i + 2];
      unsigned long long slots = 0;
      // "2-8" gives 2. Zero or unreadable text leaves the count as it was, so it stays at least 1
      // and can be divided by.
      if (read_number(range.substr(0, range.find('-')), slots) && slots > 0) request.slots_per_task = std::size_t(slots);
      i += 2;
    }
  }
  return request;
}

std::size_t offered_slots(const std::vector<ClusterQueue>& queues, const QueueRequest& request) {
  std::size_t slots = 0;
  for (const ClusterQueue& q : queues) {
    bool named = request.queues.empty();
    // Names must match exactly. The outer loop goes over the queues, so one named twice in the
    // request is still counted once.
    for (const std::string& name : request.queues) named = named || name == q.name;
    if (named) slots += q.slots;
  }
  return slots;
}

long long submitted_job_id(const std::string& out) {
  const std::size_t end = out.find_first_not_of("0123456789");
  unsigned long long id = 0;
  // "81723.1-60:1" is cut at the dot and gives 81723. Empty output leaves no digits to read and
  // gives 0.
  if (end == 0 || !read_number(out.substr(0, end), id)) return 0;
  return (long long)id;
}

}  // namespace sweep
