import { describe, expect, it, vi } from 'vitest';

import { FileEcritures, terminerLesEcritures } from './enregistrement';

/** A store whose writes end when the test says so, in any order. */
function magasin() {
  const ecrites: string[] = [];
  const enCours: Array<{ valeur: string; finir: () => void; echouer: (e: Error) => void }> = [];
  const ecrire = (valeur: string) =>
    new Promise<void>((resoudre, rejeter) => {
      enCours.push({
        valeur,
        finir: () => {
          ecrites.push(valeur);
          resoudre();
        },
        echouer: rejeter,
      });
    });
  return { ecrites, enCours, ecrire };
}

const immediat = (suite: () => void) => suite();
const attendre = () => new Promise((r) => setTimeout(r, 0));

describe('FileEcritures', () => {
  it('never lets an older state land after a newer one, and writes the latest state last', async () => {
    const { ecrites, enCours, ecrire } = magasin();
    const erreurs: unknown[] = [];
    const file = new FileEcritures(ecrire, (e) => erreurs.push(e), immediat);
    let etat = 'v1';
    file.demander(() => etat);
    etat = 'v2';
    file.demander(() => etat);
    etat = 'v3';
    file.demander(() => etat);
    // One write at a time: the second waits for the first, and reads the state when it starts.
    expect(enCours.map((e) => e.valeur)).toEqual(['v1']);
    enCours[0]!.finir();
    await attendre();
    expect(enCours.map((e) => e.valeur)).toEqual(['v1', 'v3']);
    enCours[1]!.finir();
    await file.terminees();
    expect(ecrites).toEqual(['v1', 'v3']);
    expect(erreurs).toEqual([]);
  });

  it('reports a failed write and writes the whole state again at the next change', async () => {
    const { ecrites, enCours, ecrire } = magasin();
    const erreurs: unknown[] = [];
    const file = new FileEcritures(ecrire, (e) => erreurs.push(e), immediat);
    file.demander(() => 'v1');
    enCours[0]!.echouer(new Error('disque plein'));
    await file.terminees();
    expect(erreurs).toEqual([new Error('disque plein')]);
    file.demander(() => 'v2');
    enCours[1]!.finir();
    await file.terminees();
    expect(ecrites).toEqual(['v2']);
  });

  it('reads a pending state at once when its source goes away, and still writes it', async () => {
    const { ecrites, enCours, ecrire } = magasin();
    const file = new FileEcritures(ecrire, () => {}, immediat);
    let source: { etat: string } | null = { etat: 'v1' };
    file.demander(() => source!.etat);
    source.etat = 'v2';
    file.demander(() => source!.etat);
    file.figer();
    source = null;
    enCours[0]!.finir();
    await attendre();
    enCours[1]!.finir();
    await file.terminees();
    expect(ecrites).toEqual(['v1', 'v2']);
  });

  it('runs the write after the change that asked for it, even where no frame is painted', () => {
    vi.useFakeTimers();
    try {
      const { enCours, ecrire } = magasin();
      const file = new FileEcritures(ecrire, () => {});
      let lectures = 0;
      file.demander(() => {
        lectures += 1;
        return 'v1';
      });
      expect(lectures).toBe(0);
      vi.advanceTimersByTime(100);
      expect(lectures).toBe(1);
      expect(enCours).toHaveLength(1);
      enCours[0]!.finir();
    } finally {
      vi.useRealTimers();
    }
  });

  it('starts the writes still waiting for a frame when the window is about to close, and only once', async () => {
    const premier = magasin();
    const second = magasin();
    const delais: Array<() => void> = [];
    const differer = (suite: () => void) => void delais.push(suite);
    const fileA = new FileEcritures(premier.ecrire, () => {}, differer);
    const fileB = new FileEcritures(second.ecrire, () => {}, differer);
    fileA.demander(() => 'a1');
    fileB.demander(() => 'b1');
    expect(premier.enCours).toHaveLength(0);

    let fini = false;
    const fin = terminerLesEcritures().then(() => (fini = true));
    expect(premier.enCours.map((e) => e.valeur)).toEqual(['a1']);
    expect(second.enCours.map((e) => e.valeur)).toEqual(['b1']);
    // The delays overtaken do not start anything.
    for (const suite of delais) suite();
    premier.enCours[0]!.finir();
    await attendre();
    expect(fini).toBe(false);
    second.enCours[0]!.finir();
    await fin;
    expect([premier.ecrites, second.ecrites]).toEqual([['a1'], ['b1']]);
    expect(premier.enCours).toHaveLength(1);

    // Nothing pending: nothing to wait for.
    await terminerLesEcritures();
  });
});
