// Measures the editor's record actions in Chromium on the 300-person
// generated genogram (the engine benchmarks' family): the PNG picture, from
// the click on the menu item until the file is handed over, a switch of the
// anonymity mode until every name on the canvas is redrawn, and a first name
// typed in the member sheet under a mode until the sheet shows it. Then the
// record is closed and opened again several times: the opening, from the
// click until its persons are drawn, and the first switch after it, the one
// a clinician makes (the later ones find the lists already made).
// Not a test: it prints medians and never fails on a figure.
//   node e2e/actions-bench.mjs [runs]
// With BENCH_PROFIL=1 the mode switches, and apart the first switches after
// an opening, are traced (Chrome's performance tools over CDP) and where the
// main thread spends them is printed.
//
// The application is built in the `mesure` mode (a production build in which
// the editor is reachable as `window.editeurEssai`), into a temporary folder.
import { readFile } from 'node:fs/promises';

import { cpuNavigateur, median, ms, openGeneratedRecord, PERSONS } from './bench-editor.mjs';
import { analyserTrace, CHUNKS_PROFIL, tracer } from './bench-profil.mjs';

const RUNS = Number(process.argv[2] ?? 9);
const BUDGETS = { image: 1000, anonymat: 100, frappe: 16 };
const PROFIL = Boolean(process.env.BENCH_PROFIL);

// ---- Inside the page ---------------------------------------------------------

const inPage = {
  /** Notes when the menu item is clicked and when the picture's download link is followed. */
  installer() {
    window.temps = { clic: 0, fichier: 0 };
    document.addEventListener(
      'click',
      (event) => {
        if (event.target instanceof Element && event.target.closest('[data-action="image"]')) {
          window.temps.clic = performance.now();
        }
      },
      true,
    );
    const suivre = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function click() {
      if (this.download.endsWith('.png')) window.temps.fichier = performance.now();
      return suivre.call(this);
    };
    window.apresPeinture = (ready) =>
      new Promise((resolve) => {
        const frame = () => {
          if (ready()) resolve(performance.now());
          else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      });
  },

  /** From the mode's choice to the first frame where every name drawn is in that mode. */
  async anonymat({ mode, mesure = 'anonymat' }) {
    const { controleur } = window.editeurEssai;
    const noms = () => [...document.querySelectorAll('.vue-personne-nom')].map((el) => el.textContent ?? '');
    const code = /^P\d+$/;
    const pret =
      mode === 'codes'
        ? // An unnamed person stays "Sans nom" in every mode.
          () => noms().every((t) => t === '' || t === 'Sans nom' || code.test(t))
        : () => noms().every((t) => !code.test(t));
    const debut = performance.now();
    controleur.operations.actions.choisirAnonymat(mode);
    const fin = await window.apresPeinture(pret);
    performance.measure(mesure, { start: debut, end: fin });
    return fin - debut;
  },

  /** From the click on the record in the list to the first frame where its persons are drawn. */
  async ouvrir({ bouton, personnes }) {
    const cible = [...document.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === bouton);
    const debut = performance.now();
    cible.click();
    const fin = await window.apresPeinture(
      () => document.querySelectorAll('.vue-personne-nom').length >= personnes && window.editeurEssai !== undefined,
    );
    performance.measure('ouverture', { start: debut, end: fin });
    return fin - debut;
  },
};

const BOUTON_DOSSIER = 'Ouvrir le dossier de Camille Patient';
// What an opening leaves to settle before a clinician's first choice (the
// first layout's measures, the store's write, the browser's idle time).
const APRES_OUVERTURE_MS = 1000;

/** Under the codes mode, one first name typed in the open member sheet until the sheet shows it. */
async function frappeSousMode({ personne, texte }) {
  const { controleur } = window.editeurEssai;
  const etat = controleur.getSnapshot();
  if (!etat.ficheOuverte || etat.personne !== personne) controleur.surDoubleClicNoeud(personne);
  await window.apresPeinture(() => document.querySelector('.fiche input') !== null);
  const debut = performance.now();
  controleur.operations.ficheMembre.onUpdateMetadata('identity', 'firstName', texte);
  const fin = await window.apresPeinture(() =>
    [...document.querySelectorAll('.fiche input')].some((champ) => champ.value === texte),
  );
  // The store's write would otherwise fall into the next run.
  await controleur.enregistre();
  return fin - debut;
}

async function main() {
  const { page, close } = await openGeneratedRecord({
    name: 'actions-bench',
    recordId: 'patient-1765000000000-bench2',
    contextOptions: { acceptDownloads: true },
    // Readable function names, and the bundle's parts apart, in a profile.
    minify: !PROFIL,
    ...(PROFIL ? { codeSplitting: CHUNKS_PROFIL } : {}),
  });
  try {
    await page.evaluate(inPage.installer);
    const taille = await page.evaluate(() => {
      const svg = window.editeurEssai.controleur.documentImage();
      return { width: svg.width, height: svg.height };
    });
    console.log(
      `${PERSONS} persons; SVG document ${taille.width} × ${taille.height}, ` +
        `picture ${taille.width * 2} × ${taille.height * 2}; ${RUNS} runs each`,
    );

    if (process.env.BENCH_DETAIL) {
      const detail = await page.evaluate(async () => {
        const svg = window.editeurEssai.controleur.documentImage();
        const t0 = performance.now();
        const url = URL.createObjectURL(new Blob([svg.markup], { type: 'image/svg+xml' }));
        const img = new Image();
        await new Promise((r, j) => {
          img.onload = r;
          img.onerror = j;
          img.src = url;
        });
        const t1 = performance.now();
        const c = document.createElement('canvas');
        c.width = svg.width * 2;
        c.height = svg.height * 2;
        const g = c.getContext('2d');
        g.fillStyle = '#fff';
        g.fillRect(0, 0, c.width, c.height);
        g.drawImage(img, 0, 0, c.width, c.height);
        g.getImageData(0, 0, 1, 1);
        const t2 = performance.now();
        const b = await new Promise((r) => c.toBlob(r, 'image/png'));
        const t3 = performance.now();
        return { charger: t1 - t0, dessiner: t2 - t1, encoder: t3 - t2, octets: b.size, markup: svg.markup.length };
      });
      console.log(detail);
    }
    const images = [];
    const cpuImages = [];
    const tailles = new Set();
    for (let i = 0; i < RUNS; i += 1) {
      await page.locator('[data-visite="menu-actions"]').click();
      const cpuAvant = cpuNavigateur();
      const attente = page.waitForEvent('download');
      await page.locator('[role="menu"] [data-action="image"]').click();
      const telechargement = await attente;
      cpuImages.push(cpuNavigateur() - cpuAvant);
      const octets = await readFile(await telechargement.path());
      tailles.add(`${octets.readUInt32BE(16)} × ${octets.readUInt32BE(20)} (${(octets.length / 1024).toFixed(0)} KiB)`);
      const { clic, fichier } = await page.evaluate(() => window.temps);
      images.push(fichier - clic);
    }

    console.log(`picture, click to file:        median ${ms(median(images))} (budget ${BUDGETS.image} ms)`);
    console.log(`  browser processor time: median ${ms(median(cpuImages))}`);
    console.log(`  PNG written: ${[...tailles].join(', ')}`);
    console.log(`  runs: ${images.map((v) => v.toFixed(0)).join(' ')}`);

    const versCodes = [];
    const versNoms = [];
    const cpuCodes = [];
    const cpuNoms = [];
    const finTrace = PROFIL ? await tracer(page) : null;
    for (let i = 0; i < RUNS; i += 1) {
      let cpuAvant = cpuNavigateur();
      versCodes.push(await page.evaluate(inPage.anonymat, { mode: 'codes' }));
      cpuCodes.push(cpuNavigateur() - cpuAvant);
      cpuAvant = cpuNavigateur();
      versNoms.push(await page.evaluate(inPage.anonymat, { mode: 'aucun' }));
      cpuNoms.push(cpuNavigateur() - cpuAvant);
    }
    if (finTrace) await analyserTrace(await finTrace(), 'anonymat');

    console.log(`mode switch to codes, redrawn: median ${ms(median(versCodes))} (budget ${BUDGETS.anonymat} ms)`);
    console.log(`mode switch back to names:     median ${ms(median(versNoms))} (budget ${BUDGETS.anonymat} ms)`);
    console.log(`  browser processor time: codes median ${ms(median(cpuCodes))}, names median ${ms(median(cpuNoms))}`);
    console.log(
      `  runs: codes ${versCodes.map((v) => v.toFixed(0)).join(' ')}; names ${versNoms.map((v) => v.toFixed(0)).join(' ')}`,
    );

    await page.evaluate(() => window.editeurEssai.controleur.operations.actions.choisirAnonymat('codes'));
    const personne = await page.evaluate(
      () =>
        window.editeurEssai.controleur
          .vueReelle()
          .nodes.find((n) => n.type === 'genogram' && !n.data.metadata.isPatient).id,
    );
    const frappes = [];
    const cpuFrappes = [];
    for (let i = 0; i < RUNS; i += 1) {
      const cpuAvant = cpuNavigateur();
      frappes.push(await page.evaluate(frappeSousMode, { personne, texte: `Saisie${i}` }));
      cpuFrappes.push(cpuNavigateur() - cpuAvant);
    }
    console.log(`sheet keystroke under codes:    median ${ms(median(frappes))} (budget ${BUDGETS.frappe} ms)`);
    console.log(`  browser processor time: median ${ms(median(cpuFrappes))}`);
    console.log(`  runs: ${frappes.map((v) => v.toFixed(0)).join(' ')}`);

    // Each opening starts from the records list, with a new editor and a new engine session.
    const ouvertures = [];
    const premieres = [];
    const cpuPremieres = [];
    const finTracePremieres = PROFIL ? await tracer(page) : null;
    for (let i = 0; i < RUNS; i += 1) {
      await page.getByRole('button', { name: 'Dossiers', exact: true }).click();
      await page.getByRole('button', { name: BOUTON_DOSSIER }).waitFor();
      ouvertures.push(await page.evaluate(inPage.ouvrir, { bouton: BOUTON_DOSSIER, personnes: PERSONS * 0.9 }));
      await page.waitForTimeout(APRES_OUVERTURE_MS);
      const cpuAvant = cpuNavigateur();
      premieres.push(await page.evaluate(inPage.anonymat, { mode: 'codes', mesure: 'premiere-bascule' }));
      cpuPremieres.push(cpuNavigateur() - cpuAvant);
    }
    if (finTracePremieres) {
      const evenements = await finTracePremieres();
      await analyserTrace(evenements, 'premiere-bascule');
      await analyserTrace(evenements, 'ouverture');
    }
    console.log(`record opened, click to drawn:  median ${ms(median(ouvertures))}`);
    console.log(`  runs: ${ouvertures.map((v) => v.toFixed(0)).join(' ')}`);
    console.log(`first switch after opening:    median ${ms(median(premieres))} (budget ${BUDGETS.anonymat} ms)`);
    console.log(`  browser processor time: median ${ms(median(cpuPremieres))}`);
    console.log(`  runs: ${premieres.map((v) => v.toFixed(0)).join(' ')}`);
  } finally {
    await close();
  }
}

await main();
