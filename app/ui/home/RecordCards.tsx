import type { ReadableSummary, RecordSummary, UnreadableSummary } from '../../storage/recordStore';
import { traduire } from '../messages';
import { BinIcon } from './icons';
import { avatarLetter, recordDisplayName, recordDetail } from './records';

interface Props {
  records: readonly RecordSummary[];
  initialsOnly: boolean;
  today: string;
  onOpen: (id: string) => void;
  onDelete: (entry: RecordSummary) => void;
}

function ReadableCard({
  entry,
  initialsOnly,
  today,
  onOpen,
  onDelete,
}: Omit<Props, 'records'> & { entry: ReadableSummary }) {
  const name = recordDisplayName(entry, initialsOnly);
  return (
    <li className="carte" data-dossier={entry.id}>
      <button
        type="button"
        className="carte-ouvrir"
        aria-label={traduire('accueil.dossiers.ouvrir', { nom: name })}
        onClick={() => onOpen(entry.id)}
      >
        <span className="avatar" aria-hidden="true">
          {avatarLetter(entry)}
        </span>
        <span className="carte-texte">
          <span className="carte-nom">{name}</span>
          <span className="carte-detail">{recordDetail(entry.birthDate, today)}</span>
        </span>
      </button>
      <button
        type="button"
        className="carte-supprimer"
        aria-label={traduire('accueil.dossiers.supprimer', { nom: name })}
        title={traduire('accueil.dossiers.supprimer', { nom: name })}
        onClick={() => onDelete(entry)}
      >
        <BinIcon />
      </button>
    </li>
  );
}

function UnreadableCard({ entry, onDelete }: { entry: UnreadableSummary; onDelete: Props['onDelete'] }) {
  return (
    <li className="carte carte-illisible" data-dossier={entry.id}>
      <div className="carte-ouvrir">
        <span className="avatar avatar-illisible" aria-hidden="true">
          ⚠
        </span>
        <span className="carte-texte">
          <span className="carte-nom">{traduire('accueil.dossiers.illisible.titre')}</span>
          <span className="carte-detail">{traduire('accueil.dossiers.illisible.detail')}</span>
        </span>
      </div>
      <button
        type="button"
        className="carte-supprimer"
        aria-label={traduire('accueil.dossiers.illisible.supprimer')}
        title={traduire('accueil.dossiers.illisible.supprimer')}
        onClick={() => onDelete(entry)}
      >
        <BinIcon />
      </button>
    </li>
  );
}

export function RecordCards({ records, ...props }: Props) {
  return (
    <ul className="cartes">
      {records.map((entry) =>
        entry.illisible ? (
          <UnreadableCard key={entry.id} entry={entry} onDelete={props.onDelete} />
        ) : (
          <ReadableCard key={entry.id} entry={entry} {...props} />
        ),
      )}
    </ul>
  );
}
