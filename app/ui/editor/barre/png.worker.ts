// The picture's PNG writer off the interface thread: it receives the drawn
// bands one after another and hands each band's memory back for the next.
import { EncodeurPng } from './png';
import type { MessagePng, ReponsePng } from './encodagePng';

let encodeur: EncodeurPng | null = null;
let parties: Uint8Array[] = [];

const repondre = (reponse: ReponsePng, transfert: Transferable[] = []) =>
  self.postMessage(reponse, { transfer: transfert });

self.onmessage = (event: MessageEvent<MessagePng>) => {
  const message = event.data;
  try {
    if (message.type === 'debut') {
      encodeur = new EncodeurPng(message.largeur, message.hauteur);
      parties = encodeur.debut();
    } else if (message.type === 'bande') {
      if (!encodeur) throw new Error('band before the picture began');
      parties.push(...encodeur.ajouter(new Uint8Array(message.pixels), message.lignes, message.ordre));
      repondre({ type: 'rendue', pixels: message.pixels }, [message.pixels]);
    } else {
      if (!encodeur) throw new Error('end before the picture began');
      parties.push(...encodeur.terminer());
      repondre({ type: 'png', png: new Blob(parties as BlobPart[], { type: 'image/png' }) });
      encodeur = null;
      parties = [];
    }
  } catch (erreur) {
    encodeur = null;
    parties = [];
    repondre({ type: 'erreur', message: erreur instanceof Error ? erreur.message : String(erreur) });
  }
};
