// How the sheets read the document they are given: which node is a person,
// what a line is, display names, and the lighter document the guards are asked on.
import { createContext, useContext, useMemo } from 'react';

import {
  gardes,
  lectures,
  type DocumentLu,
  type ReponseGardeParent,
  type TypeParent,
  type VocabulaireNotation,
} from '../../../engine';
import { traduire } from '../../messages';
import { useLanguage } from '../../useLanguage';
import type { LienFiche, MetadonneesFiche, NoeudFiche, PersonneFiche } from './types';

/** Longest texts the record accepts, in UTF-16 code units (what `maxLength` counts). */
export const LONGUEUR = { court: 200, date: 40, note: 20000 } as const;

export const QUALITES = [
  'proche',
  'proche-conflictuelle',
  'fusionnelle',
  'fusionnelle-conflictuelle',
  'distante',
  'distante-conflictuelle',
  'conflictuelle',
  'rompue',
  'rompue-reparee',
  'normale',
] as const;

/** Directional qualities, offered only between two persons. */
export const MALTRAITANCES = [
  'violence-physique',
  'violence-psychologique',
  'violence-sexuelle',
  'negligence',
] as const;

export function estMaltraitance(qualite: string): boolean {
  return (MALTRAITANCES as readonly string[]).includes(qualite);
}

export function libelleQualite(qualite: string): string {
  return estMaltraitance(qualite) ? traduire(`lien.maltraitance.${qualite}`) : traduire(`lien.qualite.${qualite}`);
}

export function estPersonne(node: NoeudFiche | undefined): node is PersonneFiche {
  return node !== undefined && node.type === 'genogram';
}

export function metadonnees(node: NoeudFiche | undefined): MetadonneesFiche {
  if (!estPersonne(node)) return {};
  const metadata = (node.data as { metadata?: unknown } | undefined)?.metadata;
  return typeof metadata === 'object' && metadata !== null ? (metadata as MetadonneesFiche) : {};
}

/** First and last name, or "Sans nom": how lists and questions name a person. */
export function nomAffiche(node: NoeudFiche | undefined): string {
  const identity = metadonnees(node).identity ?? {};
  const nom = `${identity.firstName ?? ''} ${identity.lastName ?? ''}`.trim();
  return nom === '' ? traduire('notation.sansNom') : nom;
}

/** A couple half-edge: the half of a couple line that ends at a union node. */
export function estDemiCouple(edge: Pick<LienFiche, 'targetHandle'>): boolean {
  return edge.targetHandle === 'union-left' || edge.targetHandle === 'union-right';
}

/** The union node of a couple line has a partner on both of its sides. */
export function deuxPartenaires(unionId: string, edges: readonly LienFiche[]): boolean {
  return edges.filter((edge) => edge.target === unionId && estDemiCouple(edge)).length >= 2;
}

export function trouver(nodes: readonly NoeudFiche[], id: string): NoeudFiche | undefined {
  return nodes.find((node) => node.id === id);
}

// The guards and readings need the structure of the genogram and the names,
// nothing else; the engine reads a whole document on every call, so they are
// asked on a light copy: ids, types, names, handles and the kind and quality
// of each line. An edit that leaves that copy as it was (notes, dates,
// events, the household) hands back the same copy, and the answers kept for
// it are not asked again.
let derniere: { texte: string; copie: DocumentLu } | null = null;
const copies = new WeakMap<readonly NoeudFiche[], WeakMap<readonly LienFiche[], DocumentLu>>();

function noeudLeger(node: NoeudFiche): NoeudFiche {
  if (!estPersonne(node)) return { id: node.id, type: node.type };
  const { firstName, lastName } = metadonnees(node).identity ?? {};
  return { id: node.id, type: node.type, data: { metadata: { identity: { firstName, lastName } } } };
}

function lienLeger(edge: LienFiche): LienFiche {
  const { structuralType, emotionalType } = edge.data ?? {};
  const { id, source, target, sourceHandle, targetHandle, type } = edge;
  return { id, source, target, sourceHandle, targetHandle, type, data: { structuralType, emotionalType } };
}

export function documentLu(nodes: readonly NoeudFiche[], edges: readonly LienFiche[]): DocumentLu {
  let parLiens = copies.get(nodes);
  if (!parLiens) {
    parLiens = new WeakMap();
    copies.set(nodes, parLiens);
  }
  let copie = parLiens.get(edges);
  if (!copie) {
    copie = { nodes: nodes.map(noeudLeger), edges: edges.map(lienLeger) };
    const texte = JSON.stringify(copie);
    if (derniere?.texte === texte) copie = derniere.copie;
    else derniere = { texte, copie };
    parLiens.set(edges, copie);
  }
  return copie;
}

let vocabulaire: VocabulaireNotation | null = null;

/** Life symbols, clinical conditions and event categories in menu order (fixed for the session). */
export function vocabulaireNotation(): VocabulaireNotation {
  vocabulaire ??= lectures.vocabulaireNotation();
  return vocabulaire;
}

export const PERTES_PERINATALES: readonly string[] = ['fausse-couche', 'ivg', 'mort-ne'];

/** What the guard answers for each relative kind of the person. */
export function gardesParente(
  personId: string,
  document: DocumentLu,
  types: readonly TypeParent[],
): Map<TypeParent, ReponseGardeParent> {
  const out = new Map<TypeParent, ReponseGardeParent>();
  for (const type of types) {
    try {
      out.set(type, gardes.checkAddRelative(document, type, personId));
    } catch (error) {
      // A guard that cannot answer leaves the kind offered: the operation checks again.
      console.error('Garde de parenté indisponible :', error);
    }
  }
  return out;
}

/**
 * Answers the add-relative guards of a person. The editor answers from its
 * open session, where the document already is; without it (a sheet shown on
 * its own) they are asked on the light copy.
 */
export type SourceGardes = (personId: string, types: readonly TypeParent[]) => Map<TypeParent, ReponseGardeParent>;
export const ContexteGardes = createContext<SourceGardes | null>(null);

/** The add-relative guards of a person, asked again when the document or the language changes. */
export function useGardesParente(
  personId: string,
  nodes: readonly NoeudFiche[],
  edges: readonly LienFiche[],
  types: readonly TypeParent[],
): Map<TypeParent, ReponseGardeParent> {
  const source = useContext(ContexteGardes);
  // The reasons and questions are sentences of the interface language.
  const langue = useLanguage();
  return useMemo(
    () => (source ? source(personId, types) : gardesParente(personId, documentLu(nodes, edges), types)),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- langue is read through traduire
    [source, personId, nodes, edges, types, langue],
  );
}
