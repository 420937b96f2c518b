// The flights of the page's runs: those its address names (keys=@URL, on the page's own site),
// which the page's script fetches and hands over, each replayed in its place in the query, and
// the one a visitor picks or drops on the overlay, replayed after them.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace app {

class PageFlights {
  public:
    // The addresses of the flights the query names, in its order; or why the query cannot be
    // read.
    std::vector<std::string> named(std::string_view query, std::string& whyNot) const;
    void fetched(std::string address, std::string keyFile);
    // The visitor's flight: how many entries it has, or why the launcher refuses it (and no
    // flight picked is replayed then).
    std::optional<std::size_t> pick(std::string keyFile, std::string& whyNot);
    void dropPicked() { picked_.reset(); }

    // The run's options: the query's, its flights in their places as fetched (one never
    // fetched left out: the page has said why), then the picked flight.
    ParseResult runOptions(std::string_view query) const;
    // The address of the first flight the query names that was fetched, or "".
    std::string nameInForce(std::string_view query) const;

  private:
    std::map<std::string, std::string, std::less<>> fetched_;  // address -> key file
    std::optional<std::string> picked_;
};

}  // namespace app
