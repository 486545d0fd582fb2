#pragma once
// The example genogram new users learn on: four generations around the index
// patient Camille, grown by the same kinship operations as the user's own
// edits (so every invariant of the model holds), then given the details the
// operations do not set: dates of death, clinical conditions, households,
// notes, events and the kinds of the unions.
//
// Notes and event descriptions are typed data once written: they are taken
// from the catalogue in the interface language in force when the example is
// built and never translated again.

#include "document/document.hpp"

namespace zir {

// The record's first name, last name and birth date (the index patient's).
inline constexpr std::string_view kExampleFirstName = "Camille";
inline constexpr std::string_view kExampleLastName = "Exemple";
inline constexpr std::string_view kExampleBirthDate = "1985-06-15";

// The example grown from the record's index patient node and its counter.
// Every node is left at (0, 0): the automatic layout places them when the
// record is first displayed.
GenogramDocument buildExample(const Node& patient, long long nextId);

}  // namespace zir
