// The canvas views of the genogram editor, by node and edge type.
import type { EdgeViewRegistry, NodeViewRegistry } from '../../canvas';
import { VueFoyer } from './VueFoyer';
import { VuePersonne } from './VuePersonne';
import { VueRelation } from './VueRelation';
import { VueUnion } from './VueUnion';

export const typesNoeuds: NodeViewRegistry = Object.freeze({
  genogram: VuePersonne,
  union: VueUnion,
  household: VueFoyer,
});

export const typesLiens: EdgeViewRegistry = Object.freeze({
  relation: VueRelation,
});

export { SaisiePrenom } from './SaisiePrenom';
export type { SaisiePrenomProps } from './SaisiePrenom';
export { VueFoyer, VuePersonne, VueRelation, VueUnion };
export type {
  AnalysePersonne,
  DonneesFoyer,
  DonneesPersonne,
  DonneesRelation,
  MetadonneesPersonne,
  PastilleAnalyse,
} from './types';
