/*
 * Turns a page's query, and the key files handed over for it, into the options of a run. named
 * gives the addresses to fetch, fetched stores each file under its address, and runOptions puts
 * the files in place of those addresses before parsing. A picked flight is kept apart in picked_
 * and goes in last.
 */
#include "app/page/page_flights.h"

#include <utility>

namespace app {

namespace {

// A pair of the query that names a flight on the page's site (keys=@URL): its address.
std::optional<std::string_view> flightAddress(const QueryPair& pair) {
    // A value of @runs/a.txt gives runs/a.txt, as a view into pair, so pair must outlive it and
    // keep its value.
    if (pair.name == "keys" && pair.value.starts_with('@')) {
        return std::string_view(pair.value).substr(1);
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> PageFlights::named(std::string_view query, std::string& whyNot) const {
    const QueryPairs split = pageQueryPairs(query);
    // Set on success too, which clears whatever the caller's string held.
    whyNot = split.error;
    std::vector<std::string> addresses;
    for (const QueryPair& pair : split.pairs) {
        if (const auto address = flightAddress(pair)) {
            addresses.emplace_back(*address);
        }
    }
    return addresses;
}

void PageFlights::fetched(std::string address, std::string keyFile) {
    fetched_.insert_or_assign(std::move(address), std::move(keyFile));
}

std::optional<std::size_t> PageFlights::pick(std::string keyFile, std::string& whyNot) {
    // Dropped before the parse, so a refused file leaves no earlier pick in force.
    picked_.reset();
    const ParseResult parsed = parsePageOptions({{"keys", keyFile, true}});
    if (!parsed.error.empty()) {
        whyNot = parsed.error;
        return std::nullopt;
    }
    picked_ = std::move(keyFile);
    return parsed.options.keys.size();
}

ParseResult PageFlights::runOptions(std::string_view query) const {
    QueryPairs split = pageQueryPairs(query);
    if (!split.error.empty()) {
        ParseResult refused;
        refused.error = std::move(split.error);
        return refused;
    }
    std::vector<QueryPair> pairs;
    for (QueryPair& pair : split.pairs) {
        if (const auto address = flightAddress(pair)) {
            const auto found = fetched_.find(*address);
            if (found == fetched_.end()) {
                continue;
            }
            // address points into the value replaced here and must not be used after this.
            pair.value = found->second;
        }
        pairs.push_back(std::move(pair));
    }
    if (picked_) {
        pairs.push_back({"keys", *picked_, true});
    }
    return parsePageOptions(pairs);
}

std::string PageFlights::nameInForce(std::string_view query) const {
    for (const QueryPair& pair : pageQueryPairs(query).pairs) {
        if (const auto address = flightAddress(pair); address && fetched_.contains(*address)) {
            // Copied out because the pairs end with the loop.
            return std::string(*address);
        }
    }
    return {};
}

}  // namespace app
