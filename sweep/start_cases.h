// The start cases of a case file: a korva line that names an old runid
// (korva INPUT OLDRUNID NEWRUNID) starts from the problem definition that
// the case of that runid, in the same folder, leaves; it runs only once
// that case is done. The cases linked so are the chains of a continuation
// study.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sweep/case_file.h"

namespace sweep {

// Sets each case's start from starts[i], the old runid of file.cases[i] (or
// empty): the case of that runid in its folder. A start case that is not in
// the file, and the cases whose start cases come back to them, are refused
// (line, message), their start left kNoStart.
void link_start_cases(CaseFile& file, const std::vector<std::string>& starts,
                      std::vector<std::pair<int, std::string>>& refused);

// The first case of each case's chain (itself for a case that starts from
// none), by start cases; a chain of the file holds every case that leads
// there, the cases that halved steps added with the rest.
std::vector<std::size_t> chain_firsts(const CaseFile& file);

// The cases given (indexes in file.cases) in an order where each chain's
// cases stand together, each after the case it starts from when that one is
// given, the chains in the order of their first cases given: a chain is
// then claimed whole.
std::vector<std::size_t> chain_order(const CaseFile& file, const std::vector<std::size_t>& cases);

// For each of the first count cases of the file, in such an order, the
// index after the last case of its chain (chain_firsts, of all the file's
// cases).
std::vector<std::size_t> chain_ends(const CaseFile& file, std::size_t count);

// The cases of the file, in its order, that are not among those given but
// in a chain with one of them (linked by start cases either way): what a
// chain of the given cases may start from.
std::vector<std::size_t> chain_fellows(const CaseFile& file, const std::vector<std::size_t>& cases);

// The words of a chain line after "chain": NAME [/nearest] [/halve=K
// /template=FILE], FILE relative to base unless absolute. False with the
// message.
bool parse_chain_words(const std::vector<std::string>& words, const std::string& base, ChainRule& rule,
                       std::string* err);

// True when a case of the file starts from another.
bool has_chains(const CaseFile& file);

}  // namespace sweep
