// Links the person of the sheet to someone already in the genogram: a
// qualified bond, twins, a couple, or a parent-child line. The guard for the
// chosen nature answers as soon as a person is chosen and blocks submission.
import { useId, useMemo, useState, type FormEvent } from 'react';

import { gardes, type ChoixParent, type DocumentLu } from '../../../engine';
import { compareText, traduire } from '../../messages';
import { useLanguage } from '../../useLanguage';
import { LabeledField } from './LabeledField';
import { MALTRAITANCES, QUALITES, documentLu, estPersonne, libelleQualite, nomAffiche } from './lecture';
import type { LienFiche, MemberSheetProps, NoeudFiche, PersonneFiche } from './types';

type Nature = 'normal' | 'union' | 'enfant-de' | 'parent-de' | 'jumeaux' | 'jumeaux-mono';

const NATURES: readonly (readonly [Nature, string])[] = [
  ['normal', 'menuTransversal.nature.affectif'],
  ['union', 'menuTransversal.nature.union'],
  ['enfant-de', 'menuTransversal.nature.enfantDe'],
  ['parent-de', 'menuTransversal.nature.parentDe'],
  ['jumeaux', 'lien.structurel.jumeaux'],
  ['jumeaux-mono', 'lien.structurel.jumeaux-mono'],
];

interface Props {
  node: PersonneFiche;
  nodes: readonly NoeudFiche[];
  edges: readonly LienFiche[];
  onAddTransversalRelation: MemberSheetProps['onAddTransversalRelation'];
  onAddFiliation: MemberSheetProps['onAddFiliation'];
  onLinkAsCouple: MemberSheetProps['onLinkAsCouple'];
}

interface Lecture {
  /** The guard's refusal, which blocks submission. */
  motif: string | null;
  /** Parent-child only: the child leaves the parents it has. */
  detache: string | null;
  /** Parent-child only: which of the parent's unions the child hangs from. */
  unions: ChoixParent | null;
}

const RIEN: Lecture = { motif: null, detache: null, unions: null };

function lire(nature: Nature, selfId: string, autreId: string, document: DocumentLu): Lecture {
  try {
    if (nature === 'union') return { ...RIEN, motif: gardes.checkCouple(document, selfId, autreId)?.texte ?? null };
    if (nature === 'enfant-de' || nature === 'parent-de') {
      const [parent, enfant] = nature === 'enfant-de' ? [autreId, selfId] : [selfId, autreId];
      const { motif, avertissement } = gardes.checkAttachChild(document, parent, enfant);
      if (motif) return { ...RIEN, motif: motif.texte };
      return {
        motif: null,
        detache: avertissement,
        unions: gardes.checkAddRelative(document, 'enfant', parent).choices,
      };
    }
    return { ...RIEN, motif: gardes.checkBond(document, selfId, autreId)?.texte ?? null };
  } catch (error) {
    // Without an answer the operation itself checks again when submitted.
    console.error('Garde de lien indisponible :', error);
    return RIEN;
  }
}

export function LinkExistingForm({
  node,
  nodes,
  edges,
  onAddTransversalRelation,
  onAddFiliation,
  onLinkAsCouple,
}: Props) {
  const [ouvert, setOuvert] = useState(false);
  const [autreId, setAutreId] = useState('');
  const [nature, setNature] = useState<Nature>('normal');
  const [qualite, setQualite] = useState('proche');
  // The union picked, remembered with the list it was picked from: a new list starts on its first entry.
  const [unionChoisie, setUnionChoisie] = useState<{ liste: string; id: string } | null>(null);
  const ids = {
    titre: useId(),
    personne: useId(),
    nature: useId(),
    qualite: useId(),
    union: useId(),
    message: useId(),
  };

  const personnes = useMemo(
    () =>
      nodes
        .filter((other) => estPersonne(other) && other.id !== node.id)
        .map((other) => ({ id: other.id, nom: nomAffiche(other) }))
        .sort((a, b) => compareText(a.nom, b.nom)),
    [nodes, node.id],
  );
  // The chosen person may have been deleted meanwhile.
  const autre = personnes.some((p) => p.id === autreId) ? autreId : '';
  const langue = useLanguage();
  const document = documentLu(nodes, edges);
  // The messages are sentences of the interface language.
  const lecture = useMemo(
    () => (autre === '' ? RIEN : lire(nature, node.id, autre, document)),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- langue is read through traduire
    [autre, nature, node.id, document, langue],
  );
  const listeUnions = lecture.unions ? lecture.unions.options.map((o) => o.id).join('\u0000') : '';
  const unionMontree =
    lecture.unions === null
      ? null
      : unionChoisie?.liste === listeUnions
        ? unionChoisie.id
        : (lecture.unions.options[0]?.id ?? null);

  const reinitialiser = () => {
    setAutreId('');
    setNature('normal');
    setQualite('proche');
    setUnionChoisie(null);
    setOuvert(false);
  };

  const valider = (event: FormEvent) => {
    event.preventDefault();
    if (autre === '' || lecture.motif !== null) return;
    if (nature === 'enfant-de' || nature === 'parent-de') {
      const [parent, enfant] = nature === 'enfant-de' ? [autre, node.id] : [node.id, autre];
      onAddFiliation(parent, enfant, unionMontree !== null ? { unionId: unionMontree } : {});
    } else if (nature === 'union') {
      onLinkAsCouple(autre);
    } else if (nature === 'normal') {
      onAddTransversalRelation(autre, qualite, 'normal');
    } else {
      onAddTransversalRelation(autre, 'normale', nature);
    }
    reinitialiser();
  };

  if (!ouvert) {
    return (
      <div className="fiche-formulaire">
        <h4>{traduire('menuTransversal.titre')}</h4>
        <button type="button" className="bouton fiche-ouvrir-lien" onClick={() => setOuvert(true)}>
          {traduire('menuTransversal.ouvrir')}
        </button>
      </div>
    );
  }

  const bloque = autre === '' || lecture.motif !== null;
  const libelleValider =
    nature === 'union'
      ? 'menuTransversal.creerCouple'
      : nature === 'enfant-de' || nature === 'parent-de'
        ? 'menuTransversal.rattacher'
        : 'menuTransversal.creerLien';

  return (
    <form className="fiche-formulaire" aria-labelledby={ids.titre} onSubmit={valider}>
      <h4 id={ids.titre}>{traduire('menuTransversal.titre')}</h4>
      <LabeledField
        id={ids.personne}
        label={traduire('menuTransversal.avecQui')}
        ariaLabel={traduire('menuTransversal.personneAria')}
        autoFocus
        value={autre}
        options={[
          { value: '', label: traduire('menuTransversal.choisir') },
          ...personnes.map((p) => ({ value: p.id, label: p.nom })),
        ]}
        onChange={setAutreId}
      />
      <LabeledField
        id={ids.nature}
        label={traduire('menuTransversal.nature')}
        value={nature}
        options={NATURES.map(([valeur, cle]) => ({ value: valeur, label: traduire(cle) }))}
        onChange={(value) => setNature(value as Nature)}
      />

      {lecture.motif !== null && (
        <p id={ids.message} className="fiche-avertissement" role="alert">
          {lecture.motif}
        </p>
      )}

      {lecture.motif === null && lecture.unions !== null && unionMontree !== null && (
        <LabeledField
          id={ids.union}
          label={lecture.unions.prompt}
          ariaLabel={traduire('menuTransversal.unionAria')}
          value={unionMontree}
          options={lecture.unions.options.map((option) => ({ value: option.id, label: option.label }))}
          onChange={(id) => setUnionChoisie({ liste: listeUnions, id })}
        />
      )}
      {lecture.motif === null && lecture.detache !== null && <p className="fiche-avertissement">{lecture.detache}</p>}
      {lecture.motif === null && nature === 'union' && (
        <p className="fiche-aide">{traduire('menuTransversal.unionAide')}</p>
      )}

      {nature === 'normal' && (
        <LabeledField
          id={ids.qualite}
          label={traduire('menuTransversal.qualite')}
          value={qualite}
          options={[
            ...QUALITES.map((q) => ({ value: q, label: libelleQualite(q) })),
            {
              groupe: traduire('lien.maltraitance.groupe'),
              options: MALTRAITANCES.map((q) => ({ value: q, label: libelleQualite(q) })),
            },
          ]}
          onChange={setQualite}
        />
      )}

      <div className="fiche-boutons">
        <button
          type="submit"
          className="bouton bouton-primaire"
          disabled={bloque}
          aria-describedby={lecture.motif !== null ? ids.message : undefined}
        >
          {traduire(libelleValider)}
        </button>
        <button type="button" className="bouton" onClick={reinitialiser}>
          {traduire('menuTransversal.annuler')}
        </button>
      </div>
    </form>
  );
}
