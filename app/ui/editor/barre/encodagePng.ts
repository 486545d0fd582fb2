// Where the picture's rows are turned into PNG: in a worker, so that the
// interface stays responsive and the drawing of one band overlaps the writing
// of the one before; on the interface thread, a band at a time, where a
// worker cannot be started.
import { EncodeurPng, type OrdreCanaux } from './png';

export type MessagePng =
  | { type: 'debut'; largeur: number; hauteur: number }
  | { type: 'bande'; pixels: ArrayBuffer; lignes: number; ordre: OrdreCanaux }
  | { type: 'fin' };

export type ReponsePng =
  { type: 'rendue'; pixels: ArrayBuffer } | { type: 'png'; png: Blob } | { type: 'erreur'; message: string };

export interface EncodagePng {
  /** Writes `lignes` rows of `pixels` (4 bytes a pixel, in `ordre`); resolves with the memory, free again. */
  ajouter(pixels: ArrayBuffer, lignes: number, ordre: OrdreCanaux): Promise<ArrayBuffer>;
  terminer(): Promise<Blob>;
  /** Stops the work (the worker is ended). */
  fermer(): void;
}

/** In a dedicated worker; rejects every pending call if the worker fails. */
export function encodageEnTache(largeur: number, hauteur: number): EncodagePng {
  const tache = new Worker(new URL('./png.worker.ts', import.meta.url), { type: 'module' });
  // Answers come in the order of the requests.
  const attentes: { resoudre: (reponse: ReponsePng) => void; rejeter: (erreur: Error) => void }[] = [];
  const echec = (erreur: Error) => {
    for (const attente of attentes.splice(0)) attente.rejeter(erreur);
  };
  tache.onmessage = (event: MessageEvent<ReponsePng>) => {
    const reponse = event.data;
    if (reponse.type === 'erreur') echec(new Error(reponse.message));
    else attentes.shift()?.resoudre(reponse);
  };
  tache.onerror = (event) => {
    event.preventDefault();
    echec(new Error(`the PNG worker failed: ${event.message}`));
  };
  const demander = (message: MessagePng, transfert: Transferable[] = []) =>
    new Promise<ReponsePng>((resoudre, rejeter) => {
      attentes.push({ resoudre, rejeter });
      tache.postMessage(message, { transfer: transfert });
    });
  tache.postMessage({ type: 'debut', largeur, hauteur } satisfies MessagePng);
  return {
    async ajouter(pixels, lignes, ordre) {
      const reponse = await demander({ type: 'bande', pixels, lignes, ordre }, [pixels]);
      if (reponse.type !== 'rendue') throw new Error(`unexpected answer ${reponse.type}`);
      return reponse.pixels;
    },
    async terminer() {
      const reponse = await demander({ type: 'fin' });
      if (reponse.type !== 'png') throw new Error(`unexpected answer ${reponse.type}`);
      return reponse.png;
    },
    fermer: () => tache.terminate(),
  };
}

/** On the interface thread, giving way to it after every band. */
export function encodageDirect(largeur: number, hauteur: number): EncodagePng {
  const encodeur = new EncodeurPng(largeur, hauteur);
  const parties = encodeur.debut();
  return {
    async ajouter(pixels, lignes, ordre) {
      parties.push(...encodeur.ajouter(new Uint8Array(pixels), lignes, ordre));
      await new Promise((resoudre) => setTimeout(resoudre, 0));
      return pixels;
    },
    async terminer() {
      parties.push(...encodeur.terminer());
      return new Blob(parties as BlobPart[], { type: 'image/png' });
    },
    fermer: () => {},
  };
}
