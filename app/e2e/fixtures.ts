// Building blocks of the stored genograms the journeys seed.

/** A union point, placed by the layout. */
export const union = (id: string) => ({ id, type: 'union', position: { x: 0, y: 0 }, data: {} });

/** A line of the genogram between two nodes' connection points. */
export const lien = (
  id: string,
  source: string,
  sourceHandle: string,
  target: string,
  targetHandle: string,
  data: object,
) => ({
  id,
  source,
  sourceHandle,
  target,
  targetHandle,
  type: 'relation',
  data,
});
