// A person on the canvas: the symbol drawn by the engine in its 60 × 60 box,
// the years, age, name (or the first-name field) and event badges around it,
// the pin mark, the selection glow and, while the analysis panel is open, the
// person's analysis dots and dimming.
import type { NodeViewProps } from '../../canvas';
import { traduire } from '../../messages';
import { useLanguage } from '../../useLanguage';
import { ElementsSvg } from './ElementsSvg';
import { annotationsDe, jourLocal, symboleDe } from './memo';
import { PointsConnexion, POINTS_PERSONNE } from './pointsConnexion';
import { SaisiePrenom } from './SaisiePrenom';
import type { DonneesPersonne, PastilleAnalyse } from './types';

const OPACITE_ESTOMPEE = 0.18;
const ignorer = () => {};

function Cadenas() {
  return (
    <svg className="vue-personne-cadenas" width={13} height={13} viewBox="0 0 24 24" aria-hidden="true">
      <rect x={5} y={11} width={14} height={9} rx={2} fill="#fff" />
      <path d="M8 11V7.5a4 4 0 0 1 8 0V11" fill="none" />
    </svg>
  );
}

function Pastilles({ pastilles }: { pastilles: readonly PastilleAnalyse[] }) {
  const libelles = pastilles.map((p) => p.libelle);
  return (
    <div
      className="vue-personne-pastilles"
      role="img"
      aria-label={traduire('noeud.analyseAria', { liste: libelles.join(', ') })}
      title={libelles.join(' · ')}
    >
      {pastilles.map((p, i) => (
        <span key={i} className="vue-personne-pastille" style={{ background: p.couleur }} />
      ))}
    </div>
  );
}

export function VuePersonne({ id, data, selected }: NodeViewProps<DonneesPersonne>) {
  const langue = useLanguage();
  const { metadata, analyse } = data;
  const symbole = symboleDe(id, metadata);
  const notes = annotationsDe(metadata, langue, jourLocal(new Date()));
  const estompe = analyse?.estompe === true;

  return (
    <div
      className="vue-personne"
      style={{ opacity: estompe ? OPACITE_ESTOMPEE : 1 }}
      data-estompe={estompe ? '1' : undefined}
      data-visite={metadata.isPatient ? 'canevas-patient' : undefined}
    >
      <PointsConnexion points={POINTS_PERSONNE} />
      <div className="vue-personne-boite">
        {metadata.pinned === true && <Cadenas />}
        <svg
          className={selected ? 'vue-personne-symbole selectionne' : 'vue-personne-symbole'}
          width={60}
          height={60}
          viewBox="0 0 60 60"
        >
          <ElementsSvg elements={symbole} />
        </svg>
        {notes.annees.naissance !== '' && (
          <span className="vue-personne-annee naissance" style={{ top: notes.annees.empile ? -26 : -14 }}>
            {notes.annees.naissance}
          </span>
        )}
        {notes.annees.deces !== '' && <span className="vue-personne-annee deces">{notes.annees.deces}</span>}
        {notes.age !== null && <span className="vue-personne-age">{notes.age}</span>}
      </div>
      {data.editing ? (
        <SaisiePrenom
          prenom={data.prenomSaisi ?? metadata.identity.firstName ?? ''}
          onCommit={data.onCommitName ?? ignorer}
          onCancel={data.onCancelName ?? ignorer}
        />
      ) : (
        notes.lignesNom.length > 0 && (
          <div className={notes.nom.absent ? 'vue-personne-nom absent' : 'vue-personne-nom'}>
            {notes.lignesNom.map((ligne, i) => (
              <div key={i}>{ligne}</div>
            ))}
          </div>
        )
      )}
      {data.evenements === true && notes.badges.length > 0 && (
        <div className="vue-personne-badges" role="img" aria-label={notes.evenementsAria}>
          {notes.badges.map((badge) => (
            <span
              key={badge.cle}
              className="vue-personne-badge"
              style={{ background: badge.couleur }}
              title={badge.infobulle}
            >
              {badge.lettre}
            </span>
          ))}
        </div>
      )}
      {analyse && analyse.pastilles.length > 0 && <Pastilles pastilles={analyse.pastilles} />}
    </div>
  );
}
