// The screen of one open record: the genogram on the canvas, its history
// toolbar and linking banner, the quick-add toolbar around the selected
// person and the member or relation sheet, under a bar leading back to the
// records list.
// The record is read once; from then on every change goes through the
// editor's controller, which the controls around the canvas reach through
// `useEditeur`.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';

import { SessionEditeur, type VueNoeud, type VuePersonne } from '../../engine';
import { readAutoBackupStatus, reauthorizeBackupFolder, writeAutoBackup } from '../../platform/autoBackup';
import { saveFile } from '../../platform/download';
import { confirmDialog, messageDialog } from '../../platform/shell';
import { duplicateRecord, getRecord, setSetting, updateRecord } from '../../storage/recordStore';
import { encryptExport } from '../../storage/vault';
import {
  edgeIdOfElement,
  findNodeElement,
  GenogramCanvas,
  isInsideCanvas,
  nodeIdAround,
  nodeIdOfElement,
  useCanvasApi,
  type CanvasEdge,
  type CanvasNode,
} from '../canvas';
import { compareText, traduire } from '../messages';
import { useLanguage } from '../useLanguage';
import { typesLiens, typesNoeuds } from './views';
import { ContexteLignes, LignesCanevas } from './views/lignesCouple';
import { BandeauLiaison } from './BandeauLiaison';
import { BarreEditeur, compterRepliees } from './barre';
import { BarreHistorique } from './BarreHistorique';
import { AdaptationCanevas } from './canevas';
import { ControleurEditeur, JOURS_RAPPEL_EXPORT, type ServicesEditeur, type VueEditeur } from './controleur';
import { terminerLesEcritures } from './enregistrement';
import { rattraperFocus } from './focusCanevas';
import { exposerPourEssais } from './crochetEssai';
import { LayersPanel } from './calques';
import { PrintPreview } from './apercu/PrintPreview';
import { focaliserHalo, PersonHalo } from './halo';
import { DuplicateDialog } from './dossier';
import { PasswordPrompt } from '../vault/PasswordPrompt';
import { sectionGuide, type PositionVisite } from '../aide/guide';
import { HelpPanel } from '../aide/HelpPanel';
import { UserGuide } from '../aide/UserGuide';
import { openExampleRecord } from '../home/exampleRecord';
import { BackupChip } from '../sauvegarde/BackupChip';
import { jourLocal } from './views/memo';
import { EventsRecap } from './recap/EventsRecap';
import { PersonSearch } from './recherche';
import { HouseholdPanel } from './foyer';
import { AnalysisPanel, ProjectionCanevas } from './analyse';
import { ContexteEditeur, type Editeur, type EtatEditeur } from './operations';
import { arrowNeighbour, canvasKeyAction, dansChampEditable, deleteKeyAction, raccourciHistorique } from './raccourcis';
import { MemberSheet, RelationSheet } from './sheets';
import { ContexteGardes } from './sheets/lecture';

export interface GenogramEditorProps {
  /** The record to open. */
  patientId: string;
  /** Closes the record (the back button, or a record that cannot be read). */
  onBackToList: () => void;
  /** Opens another record by id (the duplicate command). */
  onOuvrirPatient?: (id: string) => void;
  /** Starts a guided tour section. */
  onDemarrerVisite?: (position: PositionVisite) => void;
}

const SERVICES: ServicesEditeur = {
  confirmer: confirmDialog,
  informer: messageDialog,
  ecrire: updateRecord,
  maintenant: () => Date.now(),
  journaliser: (message, detail) => console.error(message, detail),
  enregistrerFichier: saveFile,
  ecrireReglage: setSetting,
  dupliquer: duplicateRecord,
  sauvegarde: {
    lire: readAutoBackupStatus,
    reautoriser: reauthorizeBackupFolder,
    chiffrer: encryptExport,
    ecrire: writeAutoBackup,
  },
};

export function GenogramEditor({ patientId, onBackToList, onOuvrirPatient, onDemarrerVisite }: GenogramEditorProps) {
  useLanguage();
  const [controleur, setControleur] = useState<ControleurEditeur | null>(null);
  const retour = useRef(onBackToList);
  useEffect(() => {
    retour.current = onBackToList;
  }, [onBackToList]);

  useEffect(() => {
    let vivant = true;
    let ouvert: ControleurEditeur | null = null;
    // The same record closed a moment ago may still be on its way to the store.
    terminerLesEcritures()
      .then(() => getRecord(patientId))
      .then((dossier) => {
        // An answer that comes after the editor closed opens nothing.
        if (!vivant) return;
        if (!dossier) {
          retour.current();
          return;
        }
        ouvert = new ControleurEditeur(SessionEditeur.ouvrir(dossier), dossier, SERVICES);
        setControleur(ouvert);
      })
      .catch((erreur: unknown) => {
        if (!vivant) return;
        console.error('Ouverture du dossier impossible :', erreur);
        retour.current();
      });
    return () => {
      vivant = false;
      ouvert?.fermer();
    };
  }, [patientId]);

  if (!controleur) return <div className="chargement">{traduire('app.chargement')}</div>;
  return (
    <EditeurOuvert
      controleur={controleur}
      onBackToList={onBackToList}
      onOuvrirPatient={onOuvrirPatient}
      onDemarrerVisite={onDemarrerVisite}
    />
  );
}

const estPersonne = (noeud: VueNoeud): noeud is VuePersonne => noeud.type === 'genogram';

// Bringing a new relative into sight: the room kept around it, the frames
// waited for the canvas to draw it, and the pan's length.
const MARGE_MONTRER = 16;
const IMAGES_MONTRER = 30;
const DUREE_MONTRER_MS = 200;

/**
 * How far to pan (screen pixels) so that the person's box and its
 * first-name field stand inside the canvas, clear of an open sheet; null
 * while the canvas has not drawn them yet.
 */
function decalagePourMontrer(personId: string): { dx: number; dy: number } | null {
  const element = findNodeElement(personId);
  const champ = element?.querySelector('.saisie-prenom');
  const canevas = element?.closest('.react-flow');
  if (!element || !champ || !canevas) return null;
  const a = element.getBoundingClientRect();
  const b = champ.getBoundingClientRect();
  if (a.width === 0 || b.width === 0) return null;
  const cadre = canevas.getBoundingClientRect();
  const fiche = canevas.closest('.editeur-canevas')?.querySelector('.fiche')?.getBoundingClientRect();
  const gauche = cadre.left + MARGE_MONTRER;
  const haut = cadre.top + MARGE_MONTRER;
  const droite = Math.min(cadre.right, fiche?.left ?? Infinity) - MARGE_MONTRER;
  const bas = cadre.bottom - MARGE_MONTRER;
  const boite = {
    left: Math.min(a.left, b.left),
    top: Math.min(a.top, b.top),
    right: Math.max(a.right, b.right),
    bottom: Math.max(a.bottom, b.bottom),
  };
  // Past both edges (a window smaller than the person): its start is what shows.
  const pas = (debut: number, fin: number, min: number, max: number) =>
    debut < min ? min - debut : fin > max ? Math.max(max - fin, min - debut) : 0;
  return { dx: pas(boite.left, boite.right, gauche, droite), dy: pas(boite.top, boite.bottom, haut, bas) };
}

/** What the controls read of the open genogram. */
function lectures(controleur: ControleurEditeur, etat: EtatEditeur, vue: VueEditeur): Editeur {
  const nodes = vue.nodes.filter((noeud) => noeud.type !== 'household');
  const personnes = nodes.filter(estPersonne);
  const personne = personnes.find((p) => p.id === etat.personne) ?? null;
  const lien = vue.edges.find((e) => e.id === etat.lien) ?? null;
  const libelle = (p: VuePersonne) => (p.data.metadata.household ?? '').trim();

  let foyer: Editeur['foyer'] = null;
  if (etat.foyer !== null) {
    const cherche = etat.foyer.trim();
    const members = personnes.filter((p) => libelle(p) === cherche);
    if (members.length > 0) foyer = { label: etat.foyer, members };
  }
  const householdLabels = [...new Set(personnes.map(libelle).filter((l) => l !== ''))].sort((a, b) =>
    compareText(a, b),
  );
  return {
    etat,
    nodes,
    edges: vue.edges,
    personne,
    lien,
    foyer,
    householdLabels,
    focusClavierRef: controleur.focusClavierRef,
    operations: controleur.operations,
  };
}

const FLECHES = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']);

/**
 * The editor's keys. While capturing: Escape ends linking mode before
 * anything else sees it, then the history shortcuts outside text fields.
 * Once the key has passed everything else (the quick-add toolbar's menus and
 * the member sheet close on Escape and mark the key as used): arrows move
 * from person to person, Backspace and Delete ask to delete what is
 * selected, Escape releases the selected person, Enter or Space on a focused
 * node acts like a click.
 */
function useClavier(controleur: ControleurEditeur): void {
  useEffect(() => {
    const enCapture = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && controleur.getSnapshot().liaison) {
        event.preventDefault();
        event.stopImmediatePropagation();
        controleur.terminerLiaison();
        return;
      }
      const action = raccourciHistorique(event);
      if (action === null || dansChampEditable(event.target)) return;
      // A dialog over the editor shows the genogram as it was when it opened: no change behind it.
      if (document.querySelector('[aria-modal="true"]')) return;
      event.preventDefault();
      if (action === 'annuler') controleur.operations.historique.annuler();
      else controleur.operations.historique.retablir();
    };
    const apresLesAutres = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const dansSaisie = dansChampEditable(event.target);
      const etat = controleur.getSnapshot();
      // The inline first-name field keeps its arrows for its caret.
      const depuis = FLECHES.has(event.key) && !dansSaisie ? nodeIdAround(event.target) : null;
      if (depuis !== null) {
        const { nodes, masques } = controleur.vueAffichee();
        const vers = arrowNeighbour(
          nodes.filter((n) => !masques.has(n.id)),
          depuis,
          event.key,
        );
        if (vers === null) return;
        event.preventDefault();
        findNodeElement(vers)?.focus();
        // The selection follows the focus, except while the second person of a link is being chosen.
        if (etat.personne !== null && etat.liaison === null) controleur.surClicNoeud(vers);
        return;
      }
      const suppression = deleteKeyAction(
        event.key,
        etat.personne,
        etat.lien,
        isInsideCanvas(event.target),
        dansSaisie,
      );
      // While a link waits for its second person, the person it starts from stays.
      if (suppression !== null && etat.liaison !== null) return;
      if (suppression !== null) {
        event.preventDefault();
        const fait =
          suppression === 'supprimer-personne'
            ? controleur.operations.halo.onDeletePerson()
            : controleur.operations.ficheLien.onDelete();
        // The focused element may be gone with what was deleted: the focus
        // stays on the canvas rather than falling to the page.
        void fait.then(() => rattraperFocus());
        return;
      }
      // A space typed in a text field is a space.
      if (event.key === ' ' && dansSaisie) return;
      // A line has a sheet, which the keyboard reaches from the line as the pointer does.
      const ligne = event.key === 'Enter' || event.key === ' ' ? edgeIdOfElement(event.target) : null;
      if (ligne !== null && etat.liaison === null) {
        event.preventDefault();
        controleur.surClicLien(ligne);
        return;
      }
      const action = canvasKeyAction(event.key, nodeIdOfElement(event.target), etat.liaison !== null, etat.personne);
      if (action === null) return;
      if (action.type === 'liberer') {
        // The open sheet, the print preview and dialogs have their own Escape;
        // linking mode was handled while capturing.
        if (etat.ficheOuverte || etat.apercuOuvert || etat.liaison || etat.personne === null) return;
        if (document.querySelector('[aria-modal="true"]')) return;
        const liberee = etat.personne;
        // With a person selected there is no selected line or household and, the
        // sheet being closed, releasing is what a click on the empty canvas does.
        controleur.surClicFond();
        findNodeElement(liberee)?.focus({ preventScroll: true });
        return;
      }
      event.preventDefault();
      const noeud = controleur.vue().nodes.find((n) => n.id === action.nodeId);
      // The halo takes the focus when this press brings it up on another person;
      // a flag left set would pull the focus on a later selection by the pointer.
      // On the person already selected (reached by the arrows) it is up already.
      if (action.type === 'selectionner' && noeud?.type === 'genogram') {
        if (etat.personne !== action.nodeId) controleur.focusClavierRef.current = true;
        else focaliserHalo(action.nodeId);
      }
      controleur.surClicNoeud(action.nodeId);
    };
    window.addEventListener('keydown', enCapture, true);
    window.addEventListener('keydown', apresLesAutres);
    return () => {
      window.removeEventListener('keydown', enCapture, true);
      window.removeEventListener('keydown', apresLesAutres);
    };
  }, [controleur]);
}

/** The quick-add toolbar and the sheet of what is selected. */
function ControlesSelection({ editeur, controleur }: { editeur: Editeur; controleur: ControleurEditeur }) {
  const { etat, personne, lien, nodes, edges, operations } = editeur;
  const visible = personne !== null && !controleur.vueAffichee().masques.has(personne.id);
  // The toolbar sits on the canvas: it names the person as drawn (anonymised under a mode).
  const dessinee = personne === null ? undefined : controleur.vue().nodes.find((n) => n.id === personne.id);
  const nomAffiche = (dessinee && estPersonne(dessinee) ? dessinee : personne)?.data.metadata.identity.firstName ?? '';
  return (
    <>
      {visible && (
        <PersonHalo
          key={personne.id}
          node={personne}
          nomAffiche={nomAffiche}
          nodes={nodes}
          edges={edges}
          inspectorOpen={etat.ficheOuverte}
          pinned={personne.data.metadata.pinned === true}
          calqueTaille={controleur.tailleBranche(personne.id)}
          calqueReplie={etat.replies.has(personne.id)}
          onToggleCalque={() => operations.calques.basculer(personne.id)}
          focusClavierRef={editeur.focusClavierRef}
          {...operations.halo}
        />
      )}
      {visible && etat.ficheOuverte && (
        <MemberSheet
          node={personne}
          nodes={nodes}
          edges={edges}
          householdLabels={editeur.householdLabels}
          {...operations.ficheMembre}
        />
      )}
      {lien !== null && (
        <RelationSheet key={lien.id} edge={lien} nodes={nodes} edges={edges} {...operations.ficheLien} />
      )}
    </>
  );
}

function EditeurOuvert({
  controleur,
  onBackToList,
  onOuvrirPatient,
  onDemarrerVisite,
}: {
  controleur: ControleurEditeur;
  onBackToList: () => void;
  onOuvrirPatient: ((id: string) => void) | undefined;
  onDemarrerVisite: ((position: PositionVisite) => void) | undefined;
}) {
  const langue = useLanguage();
  const etat = useSyncExternalStore(controleur.subscribe, controleur.getSnapshot);
  // Asked of the engine only when the document or a display option changed.
  // The sheets read the data as entered; the canvas what is drawn.
  const vue = controleur.vueReelle();
  const affichee = controleur.vueAffichee();
  const adaptation = useMemo(
    () =>
      new AdaptationCanevas({
        choisirFoyer: controleur.choisirFoyer,
        validerPrenom: controleur.validerPrenom,
        annulerPrenom: controleur.annulerPrenom,
        prenomEnregistre: controleur.prenomEnregistre,
      }),
    [controleur],
  );
  // The analysis shows on the canvas only: the picture and print are built from `affichee`.
  const projection = useMemo(() => new ProjectionCanevas(), []);
  const analyse = controleur.analyse();
  const projete = controleur.projectionAnalyse();
  const nodes = projection.listeNoeuds(adaptation.listeNoeuds(affichee.nodes, etat.personne), projete);
  const edges = projection.listeLiens(adaptation.listeLiens(affichee.edges, etat.lien), projete);
  const lignes = useMemo(() => new LignesCanevas(), []);
  lignes.montrer(edges);

  const canevas = useCanvasApi();
  useEffect(() => {
    controleur.brancherCentrage((x, y, zoom, dureeMs) => void canevas.centreOn(x, y, zoom, dureeMs));
    return () => controleur.brancherCentrage(null);
  }, [controleur, canevas]);
  useEffect(() => {
    let image = 0;
    controleur.brancherMontrer((personId) => {
      cancelAnimationFrame(image);
      let essais = 0;
      const essayer = () => {
        const decalage = decalagePourMontrer(personId);
        if (decalage === null) {
          if (essais++ < IMAGES_MONTRER) image = requestAnimationFrame(essayer);
          return;
        }
        if (decalage.dx !== 0 || decalage.dy !== 0) void canevas.panBy(decalage.dx, decalage.dy, DUREE_MONTRER_MS);
      };
      image = requestAnimationFrame(essayer);
    });
    return () => {
      cancelAnimationFrame(image);
      controleur.brancherMontrer(null);
    };
  }, [controleur, canevas]);
  useEffect(() => exposerPourEssais(controleur), [controleur]);
  useClavier(controleur);

  const gestes = useMemo(
    () => ({
      onNodeClick: (_: unknown, node: CanvasNode) => controleur.surClicNoeud(node.id),
      onNodeDoubleClick: (_: unknown, node: CanvasNode) => controleur.surDoubleClicNoeud(node.id),
      onEdgeClick: (_: unknown, edge: CanvasEdge) => controleur.surClicLien(edge.id),
      onPaneClick: () => controleur.surClicFond(),
      onNodeDragStart: () => controleur.surDebutGlisser(),
    }),
    [controleur],
  );

  // The readings hold sentences of the interface language: a change of language reads them again.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- langue is read through traduire
  const editeur = useMemo(() => lectures(controleur, etat, vue), [controleur, etat, vue, langue]);
  const titre = controleur.titre();
  const age = controleur.age(jourLocal(new Date()));
  const { actions } = controleur.operations;
  // Read once as the dialog opens: the dialog keeps what the user types from then on.
  const identiteCopie = useMemo(
    () => (etat.duplicationOuverte ? controleur.identiteDossier() : null),
    [controleur, etat.duplicationOuverte],
  );
  const [aide, setAide] = useState<'aide' | 'guide' | null>(null);
  const fermerAide = useCallback(() => setAide(null), []);
  // A tour on the home screen closes the record; one in a record plays on the example.
  const lancerVisite = async (cle: string, demarrer: (position: PositionVisite) => void) => {
    if (sectionGuide(cle)?.ecran === 'accueil') {
      setAide(null);
      demarrer({ section: cle, index: 0 });
      onBackToList();
      return;
    }
    try {
      const id = await openExampleRecord();
      setAide(null);
      demarrer({ section: cle, index: 0 });
      onOuvrirPatient?.(id);
    } catch (erreur) {
      console.error("Création du dossier d'exemple impossible :", erreur);
    }
  };
  // Folded ids that no longer head a branch (after an edit) are not counted.
  const repliees = etat.replies.size === 0 ? 0 : compterRepliees(controleur.branches(), etat.replies);

  return (
    <div className="editeur" data-ecran="editeur">
      <BarreEditeur
        titre={titre}
        age={age}
        onRetour={onBackToList}
        chip={
          <BackupChip
            autoBackupState={etat.sauvegarde}
            exportReminder={controleur.rappelExport()}
            lastExportAt={etat.lastExportAt}
            reminderDays={JOURS_RAPPEL_EXPORT}
            onReauthorize={controleur.reautoriserSauvegarde}
            onExport={() => void actions.exporter()}
          />
        }
        calques={{ ouvert: etat.calquesOuverts, repliees, onBasculer: actions.basculerCalques }}
        analyse={{ ouverte: etat.analyseOuverte, onBasculer: controleur.operations.analyse.basculer }}
        recherche={<PersonSearch nodes={vue.nodes} onSelect={controleur.operations.recherche.onSelect} />}
        menu={{
          anonymat: etat.anonymat,
          evenements: etat.evenements,
          onReorganiser: actions.reorganiser,
          onBasculerEvenements: actions.basculerEvenements,
          onAnonymat: actions.choisirAnonymat,
          onImage: () => void actions.exporterImage(),
          onDemiFratries: () => void actions.relierDemiFratries(),
          onExporter: () => void actions.exporter(),
          onDupliquer: actions.ouvrirDuplication,
          onImporter: (fichier) => void actions.importerFichier(fichier),
          onImprimer: actions.ouvrirApercu,
          onEvenementsDossier: actions.ouvrirEvenements,
        }}
        onAide={() => setAide('aide')}
      />
      <div className="editeur-corps">
        <section
          className="editeur-canevas"
          // Holds the focus when no person or line is left to hold it.
          tabIndex={-1}
          aria-label={traduire('app.canevasAria', { nom: titre })}
          data-visite="canevas"
        >
          <ContexteLignes.Provider value={lignes}>
            <GenogramCanvas
              nodes={nodes}
              edges={edges}
              nodeTypes={typesNoeuds}
              edgeTypes={typesLiens}
              onNodesChange={controleur.surChangementsNoeuds}
              onEdgesChange={controleur.surChangementsLiens}
              {...gestes}
            />
          </ContexteLignes.Provider>
          {/* The canvas stays outside the context: a change would otherwise have React walk its whole tree for readers. */}
          <ContexteEditeur.Provider value={editeur}>
            <BarreHistorique
              canUndo={etat.canUndo}
              canRedo={etat.canRedo}
              onAnnuler={controleur.operations.historique.annuler}
              onRetablir={controleur.operations.historique.retablir}
            />
            {etat.liaison && (
              <BandeauLiaison
                demande={etat.liaison.demande}
                message={etat.liaison.message}
                onAnnuler={controleur.terminerLiaison}
              />
            )}
            <ContexteGardes.Provider value={controleur.gardesParente}>
              <ControlesSelection editeur={editeur} controleur={controleur} />
            </ContexteGardes.Provider>
            {editeur.foyer && (
              <HouseholdPanel
                label={editeur.foyer.label}
                members={editeur.foyer.members}
                {...controleur.operations.foyer}
              />
            )}
          </ContexteEditeur.Provider>
        </section>
        {analyse && (
          <AnalysisPanel
            analyse={analyse}
            cle={etat.analyseCle}
            onChoisir={controleur.operations.analyse.choisir}
            onFermer={controleur.operations.analyse.fermer}
          />
        )}
        {etat.calquesOuverts && (
          <LayersPanel
            branches={controleur.branches()}
            replies={etat.replies}
            onToggle={controleur.operations.calques.basculer}
            onExpandAll={controleur.operations.calques.toutDeplier}
            onClose={controleur.operations.calques.fermer}
          />
        )}
      </div>
      {identiteCopie && (
        <DuplicateDialog
          initiale={identiteCopie}
          onCreer={async (identite) => {
            const id = await controleur.operations.actions.dupliquer(identite);
            onOuvrirPatient?.(id);
          }}
          onClose={controleur.operations.actions.fermerDuplication}
        />
      )}
      {etat.motDePasse !== null && (
        <PasswordPrompt message={etat.motDePasse} onAnswer={controleur.operations.actions.repondreMotDePasse} />
      )}
      {etat.apercuOuvert && (
        <PrintPreview
          nodes={affichee.nodes}
          edges={affichee.edges}
          titre={titre}
          mention={etat.anonymat === 'aucun' ? null : traduire('notation.mentionAnonyme')}
          evenements={etat.evenements}
          onClose={actions.fermerApercu}
        />
      )}
      {aide === 'aide' && <HelpPanel onClose={fermerAide} onOuvrirGuide={() => setAide('guide')} />}
      {aide === 'guide' && (
        <UserGuide
          onClose={fermerAide}
          onDemarrerVisite={onDemarrerVisite ? (cle) => void lancerVisite(cle, onDemarrerVisite) : undefined}
        />
      )}
      {etat.recapOuvert && (
        // Every event of the record as drawn (anonymised under a mode), folded branches included.
        <EventsRecap
          nodes={controleur.vue().nodes}
          edges={controleur.vue().edges}
          titre={titre}
          anonymise={etat.anonymat !== 'aucun'}
          onClose={controleur.operations.actions.fermerEvenements}
        />
      )}
    </div>
  );
}
