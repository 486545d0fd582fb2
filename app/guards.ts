/**
 * Whether a value read from outside (a parsed file, a stored entry, a reply from
 * the shell or an update manifest) can have its fields read by name. Arrays are
 * refused: their indices are not the named fields the readers look for. Any other
 * non-null object passes, whatever its prototype: structured clones from the
 * database and objects built without a prototype carry their fields all the same.
 */
export function isKeyedObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
