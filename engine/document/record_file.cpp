/*
 * Writes and reads the record file, an envelope around a document's nodes and edges.
 * buildRecordFile serialises the document, copies the patient's name and birth date to the top
 * level and stamps a checksum that recordChecksum computes without `checksum` and `exportedAt`.
 * readRecordFile refuses a file that is too big, then parses it and notes its checksum status and
 * top-level identity. It then runs validateRecordFile (overall shape, a scan of every value
 * against the import limits, node and edge shape, field lengths) and finally normalises the JSON
 * into a GenogramDocument. Each refusal carries a catalogue key and the parameters its message
 * uses.
 */
#include "document/record_file.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/json_reader.hpp"
#include "document/normalise.hpp"

namespace zir {
namespace {

// ---- Import limits ------------------------------------------------------------
// Lengths are UTF-16 code units, as the front end holds text.
constexpr std::size_t kIdMax = 64;  // node ids and types, edge ids, sources, targets
constexpr std::size_t kShortTextMax =
    200;  // names, gender, life symbol, manual age, household, edge label
constexpr std::size_t kDateMax = 40;         // birth and death dates
constexpr std::size_t kNoteMax = 20000;      // any text value in the file; clinical notes
constexpr std::size_t kKeyMax = 64;          // any object key; each clinical key
constexpr std::size_t kValuesMax = 200000;   // values visited in the whole file
constexpr std::size_t kDepthMax = 12;        // nesting levels below the top object
constexpr std::size_t kArrayMax = 50000;     // elements of any one array
constexpr std::size_t kPropertiesMax = 100;  // keys of any one object
constexpr std::size_t kNodesMax = 2000;      // persons and union nodes
constexpr std::size_t kEdgesMax = 6000;
// Keys that would reach an object's prototype in the front end.
constexpr std::array<std::string_view, 3> kReservedKeys{"__proto__", "constructor", "prototype"};

constexpr double kBytesPerMiB = 1048576;

// `cle` is a catalogue key; `parametres` holds the values its message names, such as the offending
// field.
RecordFileRefusal refusal(std::string cle, Json parametres = Json::object()) {
  return RecordFileRefusal{std::move(cle), std::move(parametres)};
}

// Null for a non-object or a missing key, so the checks below can chain lookups without testing
// each level.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Absent and non-text values count as not too long; their presence and type are judged by the
// well-formedness checks, not here.
bool textLongerThan(const Json* value, std::size_t limit) {
  return value && value->is_string() && utf16Length(value->get_ref<const std::string&>()) > limit;
}

bool isNonEmptyText(const Json* value) {
  return value && value->is_string() && !value->get_ref<const std::string&>().empty();
}

bool isText(const Json* value) { return value && value->is_string(); }

bool isNumber(const Json* value) { return value && value->is_number(); }

// Calls `unit` with each UTF-16 code unit of a UTF-8 text. A malformed byte
// reads as U+FFFD, as a browser decodes it.
template <typename F>
void forEachUtf16Unit(std::string_view utf8, F&& unit) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::uint32_t codePoint = 0xFFFD;
    std::size_t length = 1;
    if (lead < 0x80) {
      codePoint = lead;
    } else {
      // Lead bytes 0xC0, 0xC1 and above 0xF4 give 0 and are malformed whatever follows.
      const std::size_t expected = lead >= 0xF0 && lead <= 0xF4   ? 4
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                                                  : 0;
      if (expected > 0 && i + expected <= utf8.size()) {
        // The mask keeps the lead's payload bits: for "é", bytes C3 A9, 0xC3 & 0x1F is 0x03, then
        // (0x03 << 6) | 0x29 gives U+00E9, one unit.
        std::uint32_t value = lead & (0x7F >> expected);
        bool valid = true;
        for (std::size_t k = 1; k < expected; ++k) {
          const auto next = static_cast<unsigned char>(utf8[i + k]);
          if ((next & 0xC0) != 0x80) valid = false;
          value = (value << 6) | (next & 0x3F);
        }
        // A value below the smallest for its length is an overlong form and, like a surrogate or
        // anything above U+10FFFF, reads as U+FFFD.
        const std::uint32_t smallest = expected == 2 ? 0x80 : expected == 3 ? 0x800 : 0x10000;
        if (valid && value >= smallest && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
          codePoint = value;
          length = expected;
        }
      }
    }
    // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
    // 0xD83D then 0xDE00.
    if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      unit(static_cast<std::uint16_t>(0xD800 + (codePoint >> 10)));
      unit(static_cast<std::uint16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
      unit(static_cast<std::uint16_t>(codePoint));
    }
    i += length;
  }
}

// Returns the first length limit exceeded, in the order checked below. Non-person nodes are
// checked on id and type only.
std::optional<RecordFileRefusal> checkNodeFields(const Json& node) {
  if (textLongerThan(member(node, "id"), kIdMax)) return refusal("imports.idMembreTropLong");
  if (textLongerThan(member(node, "type"), kIdMax)) return refusal("imports.typeMembreTropLong");
  // validateRecordFile calls this only after every node passed isWellFormedNode, so `type` is
  // present and is text here.
  if (member(node, "type")->get_ref<const std::string&>() != kPersonType) return std::nullopt;

  const Json* data = member(node, "data");
  const Json* metadata = data ? member(*data, "metadata") : nullptr;
  if (!metadata || !metadata->is_object()) return std::nullopt;
  const Json* identity = member(*metadata, "identity");
  if (identity && identity->is_object()) {
    // The offending field's name goes into `champ`, so the message can say which one is too long.
    for (const char* champ : {"firstName", "lastName", "gender", "lifeSymbol", "manualAge"}) {
      if (textLongerThan(member(*identity, champ), kShortTextMax)) {
        return refusal("imports.champMembreTropLong", {{"champ", champ}});
      }
    }
    for (const char* champ : {"birthDate", "deathDate"}) {
      if (textLongerThan(member(*identity, champ), kDateMax)) {
        return refusal("imports.dateMembreTropLongue", {{"champ", champ}});
      }
    }
    const Json* clinical = member(*identity, "clinical");
    // Only string entries of the clinical list are measured; other entries pass.
    if (clinical && clinical->is_array()) {
      for (const Json& key : *clinical) {
        if (textLongerThan(&key, kKeyMax)) return refusal("imports.cleCliniqueTropLongue");
      }
    }
  }
  if (textLongerThan(member(*metadata, "household"), kShortTextMax))
    return refusal("imports.foyerTropLong");
  if (textLongerThan(member(*metadata, "clinicalNotes"), kNoteMax))
    return refusal("imports.noteTropLongue");
  return std::nullopt;
}

// Edges are checked on ids and endpoints, then on the label and notes when `data` is an object.
std::optional<RecordFileRefusal> checkEdgeFields(const Json& edge) {
  if (textLongerThan(member(edge, "id"), kIdMax)) return refusal("imports.idRelationTropLong");
  if (textLongerThan(member(edge, "source"), kIdMax) ||
      textLongerThan(member(edge, "target"), kIdMax)) {
    return refusal("imports.idExtremiteTropLong");
  }
  const Json* data = member(edge, "data");
  if (!data || !data->is_object()) return std::nullopt;
  if (textLongerThan(member(*data, "eventLabel"), kShortTextMax))
    return refusal("imports.libelleTropLong");
  if (textLongerThan(member(*data, "clinicalNotes"), kNoteMax)) {
    return refusal("imports.noteRelationTropLongue");
  }
  return std::nullopt;
}

// An id must be non-empty text, the type a person or union, and the position an object with
// numeric x and y.
bool isWellFormedNode(const Json& node) {
  if (!node.is_object() || !isNonEmptyText(member(node, "id"))) return false;
  const Json* type = member(node, "type");
  if (!isText(type)) return false;
  const std::string& name = type->get_ref<const std::string&>();
  if (name != kPersonType && name != kUnionType) return false;
  const Json* position = member(node, "position");
  return position && position->is_object() && isNumber(member(*position, "x")) &&
         isNumber(member(*position, "y"));
}

// Source and target must be text but, unlike the id, may be empty.
bool isWellFormedEdge(const Json& edge) {
  return edge.is_object() && isNonEmptyText(member(edge, "id")) && isText(member(edge, "source")) &&
         isText(member(edge, "target"));
}

// Copies the value when it is text; a missing or non-text member gives none.
std::optional<std::string> textMember(const Json& object, std::string_view key) {
  const Json* found = member(object, key);
  if (!isText(found)) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

Json RecordFileRefusal::toJson() const { return Json{{"cle", cle}, {"parametres", parametres}}; }

// `taille` is rounded to the nearest MiB: 3,670,016 bytes is 3.5 MiB, and floor(3.5 + 0.5) gives
// 4.
RecordFileRefusal tooLargeRefusal(std::uintmax_t bytes) {
  return refusal("imports.tropVolumineux",
                 {{"taille", std::floor(static_cast<double>(bytes) / kBytesPerMiB + 0.5)},
                  {"max", static_cast<double>(kRecordFileMaxBytes) / kBytesPerMiB}});
}

// The first node that is a person flagged as patient supplies the top-level identity; its position
// in `nodes` is remembered as the JSON is built.
std::string buildRecordFile(std::string_view recordId, const RecordIdentity& record,
                            const GenogramDocument& document, std::string_view exportedAt,
                            const std::optional<std::string>& structureSignature) {
  Json nodes = Json::array();
  std::optional<std::size_t> patient;
  for (const Node& node : document.nodes) {
    if (!patient && node.isPerson() && node.data.metadata.isPatient) patient = nodes.size();
    nodes.push_back(node.toJson());
  }
  // The patient's identity as written into `nodes`.
  const Json* patientIdentity = nullptr;
  if (patient) {
    // A patient whose JSON lacks `data.metadata.identity` gets an empty object here. No identity
    // field is then written, and `record` is not used as a fallback.
    static const Json none = Json::object();
    const Json* data = member(nodes[*patient], "data");
    const Json* metadata = data ? member(*data, "metadata") : nullptr;
    const Json* identity = metadata ? member(*metadata, "identity") : nullptr;
    patientIdentity = identity ? identity : &none;
  }
  Json edges = Json::array();
  for (const Edge& edge : document.edges) edges.push_back(edge.toJson());

  Json envelope = Json::object();
  envelope["version"] = kRecordFileVersion;
  envelope["patientId"] = std::string(recordId);
  const std::pair<const char*, const std::optional<std::string>*> identityFields[] = {
      {"firstName", &record.firstName},
      {"lastName", &record.lastName},
      {"birthDate", &record.birthDate}};
  // With a patient, only fields present in its identity are copied; without one, only `record`'s
  // set fields are.
  for (const auto& [key, fallback] : identityFields) {
    if (patientIdentity) {
      if (const Json* value = member(*patientIdentity, key)) envelope[key] = *value;
    } else if (*fallback) {
      envelope[key] = **fallback;
    }
  }
  envelope["nodes"] = std::move(nodes);
  envelope["edges"] = std::move(edges);
  envelope["nextId"] = document.nextId;
  if (structureSignature) envelope["structureSignature"] = *structureSignature;
  envelope["exportedAt"] = std::string(exportedAt);
  // The checksum is computed after every other field is in place; it leaves out `exportedAt`, so
  // exporting the same document on another day gives the same checksum.
  envelope["checksum"] = recordChecksum(envelope);
  return stringify(envelope, 2);
}

// A 32-bit FNV-1a hash over the UTF-16 units of the envelope's text without `checksum` and
// `exportedAt`. It is written as eight lowercase hex digits, most significant first, so 0x1a2b3c4d
// gives "1a2b3c4d".
std::string recordChecksum(const Json& envelope) {
  std::uint32_t hash = 2166136261u;
  forEachUtf16Unit(stringifyWithout(envelope, {"checksum", "exportedAt"}), [&](std::uint16_t unit) {
    hash ^= unit;
    hash *= 16777619u;
  });
  static const char* hex = "0123456789abcdef";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = hex[hash & 15];
  return out;
}

// `absent` breaks out to the shared return.
std::string_view checksumStatusName(ChecksumStatus status) {
  switch (status) {
    case ChecksumStatus::ok: return "ok";
    case ChecksumStatus::mismatch: return "mismatch";
    case ChecksumStatus::absent: break;
  }
  return "absent";
}

// A missing or non-text checksum is `absent`; otherwise the hash is recomputed over the file as
// read and compared with the stored text.
ChecksumStatus checksumStatus(const Json& file) {
  const Json* stored = member(file, "checksum");
  if (!isText(stored)) return ChecksumStatus::absent;
  return recordChecksum(file) == stored->get_ref<const std::string&>() ? ChecksumStatus::ok
                                                                       : ChecksumStatus::mismatch;
}

// An iterative walk over every value, stopping at the first limit broken. Because the stack is
// taken from the end, which refusal is reported first depends on the visiting order.
std::optional<RecordFileRefusal> scanStructure(const Json& file) {
  struct Pending {
    const Json* value;
    std::size_t depth;
  };
  // Taken from the end: the last element or key pushed is looked at first.
  std::vector<Pending> stack{{&file, 0}};
  std::size_t visited = 0;
  std::optional<RecordFileRefusal> refused;
  while (!stack.empty()) {
    const Pending pending = stack.back();
    stack.pop_back();
    // The root counts as a value, so the count covers every value visited, keys aside.
    if (++visited > kValuesMax) return refusal("imports.tropDeValeurs");
    // Depth is checked when a value is taken, so a too-deep value is refused before its own size
    // or contents are looked at.
    if (pending.depth > kDepthMax) return refusal("imports.tropProfond");
    const Json& value = *pending.value;
    if (value.is_string()) {
      if (utf16Length(value.get_ref<const std::string&>()) > kNoteMax)
        return refusal("imports.texteTropLong");
    } else if (value.is_array()) {
      if (value.size() > kArrayMax) return refusal("imports.tableauTropGrand");
      for (const Json& item : value) stack.push_back({&item, pending.depth + 1});
    } else if (value.is_object()) {
      if (value.size() > kPropertiesMax) return refusal("imports.tropDeProprietes");
      // The key is checked before its value is queued; once `refused` is set, visit returns false
      // and the caller returns that refusal at once.
      const auto visit = [&](const Json::object_t::value_type& entry) -> bool {
        if (utf16Length(entry.first) > kKeyMax) {
          refused = refusal("imports.cleTropLongue");
        } else if (std::find(kReservedKeys.begin(), kReservedKeys.end(), entry.first) !=
                   kReservedKeys.end()) {
          refused = refusal("imports.cleReservee");
        } else {
          stack.push_back({&entry.second, pending.depth + 1});
        }
        return !refused;
      };
      // Objects hold their members in JavaScript's order unless a key is an
      // array index: only those need the order worked out (a list per object
      // otherwise, thousands in a record).
      const auto& members = value.get_ref<const Json::object_t&>();
      // In JavaScript, integer-like keys such as "0" or "12" come first in ascending order;
      // membersInJsOrder gives that order, so the first bad key reported is the one the front end
      // would meet first.
      if (std::none_of(members.begin(), members.end(),
                       [](const auto& entry) { return isArrayIndexKey(entry.first); })) {
        for (const auto& entry : members) {
          if (!visit(entry)) return refused;
        }
      } else {
        for (const auto* entry : membersInJsOrder(value)) {
          if (!visit(*entry)) return refused;
        }
      }
    }
  }
  return std::nullopt;
}

// Checks run from the outside in: top-level shape, the full structure scan, counts, node and edge
// shape, then field lengths. The later checks rely on the shape checks having passed.
std::optional<RecordFileRefusal> validateRecordFile(const Json& file) {
  if (!file.is_object()) return refusal("imports.invalide");
  const Json* nodes = member(file, "nodes");
  if (!nodes || !nodes->is_array()) return refusal("imports.membresAbsents");
  const Json* edges = member(file, "edges");
  if (!edges || !edges->is_array()) return refusal("imports.relationsAbsentes");
  if (auto reason = scanStructure(file)) return reason;
  if (nodes->size() > kNodesMax) return refusal("imports.tropDeMembres");
  if (edges->size() > kEdgesMax) return refusal("imports.tropDeRelations");
  for (const Json& node : *nodes) {
    if (!isWellFormedNode(node)) return refusal("imports.membresMalFormes");
  }
  for (const Json& edge : *edges) {
    if (!isWellFormedEdge(edge)) return refusal("imports.relationsMalFormees");
  }
  for (const Json& node : *nodes) {
    if (auto reason = checkNodeFields(node)) return reason;
  }
  for (const Json& edge : *edges) {
    if (auto reason = checkEdgeFields(edge)) return reason;
  }
  return std::nullopt;
}

RecordFileReading readRecordFile(std::string_view text, long long counterWhenMissing) {
  RecordFileReading reading;
  // The byte size is checked before parsing, so an oversized text is never parsed.
  if (text.size() > kRecordFileMaxBytes) {
    reading.outcome = RecordFileReading::Outcome::tooLarge;
    reading.refusal = tooLargeRefusal(text.size());
    return reading;
  }
  // Read as the browser's JSON.parse reads it (lone surrogates included).
  Json file = parseJson(text);
  if (file.is_discarded()) {
    reading.outcome = RecordFileReading::Outcome::unreadable;
    reading.refusal = refusal("imports.pasUnGenogramme");
    return reading;
  }

  // The checksum status and top-level identity are read before validation, so a refused reading
  // still carries them.
  reading.checksum = checksumStatus(file);
  reading.identity = {textMember(file, "firstName"), textMember(file, "lastName"),
                      textMember(file, "birthDate")};
  if (auto reason = validateRecordFile(file)) {
    reading.outcome = RecordFileReading::Outcome::refused;
    reading.refusal = std::move(reason);
    return reading;
  }

  reading.outcome = RecordFileReading::Outcome::accepted;
  const Json* version = member(file, "version");
  // A newer version is accepted with a warning, not refused; the version read is passed on for the
  // message.
  if (isNumber(version) && version->get<double>() > kRecordFileVersion) {
    reading.warning = refusal("imports.versionPlusRecente", {{"version", *version}});
  }
  reading.document = normalisedDocument(file, counterWhenMissing);
  reading.structureSignature = textMember(file, "structureSignature");
  return reading;
}

// Takes the file by reference and rewrites its nodes and edges in place. Its callers must have
// validated it, since `nodes` and `edges` are iterated as arrays without checks.
GenogramDocument normalisedDocument(Json& file, long long counterWhenMissing) {
  // Normalised as stored, before the typed document is read: reading a
  // person and writing it back to normalise it costs more than the check.
  for (Json& node : file["nodes"]) normalisePersonJson(node);
  for (Json& edge : file["edges"]) normaliseEdgeJson(edge);
  GenogramDocument document = documentFromJson(file);
  // A missing or non-numeric `nextId` falls back to the caller's counter; raiseCounterAboveIds
  // then runs in either case, after the document is read.
  if (!isNumber(member(file, "nextId"))) document.nextId = counterWhenMissing;
  raiseCounterAboveIds(document);
  return document;
}

}  // namespace zir
