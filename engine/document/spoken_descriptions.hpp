#pragma once
// The sentences a screen reader speaks for the persons and lines of the
// canvas, in the interface language. They read what is shown: callers pass
// the anonymised copies under an anonymity mode.

#include <string>

#include "document/describe_edge.hpp"
#include "document/document.hpp"

namespace zir {

// "Marie Durand, femme, née vers 1950, décédée en 2010"; a person without a
// name is "Personne sans nom" whatever else is known.
std::string describePerson(const Node& person);

// "Filiation : Marc, enfant de Anne et Luc", followed by ", " and the line's
// label when it has one.
std::string describeLink(const EdgeDescription& description, const std::string& label);

}  // namespace zir
