// The genogram editor: the screen of one open record, and what the controls
// shown inside it read and call.
export { GenogramEditor } from './GenogramEditor';
export type { GenogramEditorProps } from './GenogramEditor';
export { ContexteEditeur, useEditeur } from './operations';
export type {
  ChampDateCouple,
  DemandeLien,
  Editeur,
  EtatEditeur,
  GroupeMetadonnees,
  NatureLienDirect,
  OperationsEditeur,
  OperationsFicheLien,
  OperationsFicheMembre,
  OperationsFoyer,
  OperationsHalo,
} from './operations';
