export { DuplicateDialog, type IdentiteCopie } from './DuplicateDialog';
export { enregistrerFichierDossier, nomCopieSecurite, nomSauvegarde, type SortieFichiers } from './fichiers';
export { lireImport, messageTropVolumineux, TAILLE_MAX_IMPORT, type QuestionsImport } from './importation';
