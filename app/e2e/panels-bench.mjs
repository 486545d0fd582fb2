// Measures the editor's side panels in Chromium on the 300-person generated
// genogram (the engine benchmarks' family): opening the analysis panel, from
// the button until the frame where the panel and every person's dots are
// drawn, and one keystroke in the search box, from the key until the frame
// where the result list shows its answer.
// Not a test: it prints medians and never fails on a figure.
//   node e2e/panels-bench.mjs [runs]
import { median, ms, openGeneratedRecord, PERSONS } from './bench-editor.mjs';

const RUNS = Number(process.argv[2] ?? 9);
const BUDGETS = { analyse: 100, frappe: 16 };

// ---- Inside the page ---------------------------------------------------------

const inPage = {
  installer() {
    window.apresPeinture = (ready) =>
      new Promise((resolve) => {
        const frame = () => {
          if (ready()) resolve(performance.now());
          else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      });
  },

  /** From the button until the frame where the panel and `n` persons' dots are drawn. */
  async ouvrir(n) {
    const pret = () =>
      document.querySelector('[data-visite="volet-analyse"]') !== null &&
      document.querySelectorAll('.vue-personne-pastilles').length === n;
    const debut = performance.now();
    document.querySelector('[data-visite="bouton-analyse"]').click();
    const fin = await window.apresPeinture(pret);
    return fin - debut;
  },

  async fermer() {
    document.querySelector('[data-visite="bouton-analyse"]').click();
    await window.apresPeinture(() => document.querySelector('[data-visite="volet-analyse"]') === null);
  },

  /**
   * One keystroke in the search box, as the field receives it (its text
   * becomes `texte`), until the frame where the list shows `attendu`; without
   * `attendu`, the list shown a moment later (learnt untimed).
   */
  async frappe([texte, attendu]) {
    const champ = document.querySelector('[role="combobox"]');
    const liste = () => document.getElementById('search-listbox')?.textContent ?? '';
    const ecrire = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    const debut = performance.now();
    ecrire.call(champ, texte);
    champ.dispatchEvent(new Event('input', { bubbles: true }));
    if (attendu === undefined) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      return liste();
    }
    const fin = await window.apresPeinture(() => liste() === attendu);
    return fin - debut;
  },

  /** A first name of the genogram long enough to type a few keys of. */
  prenom() {
    const noms = window.editeurEssai.controleur
      .vueReelle()
      .nodes.filter((n) => n.type === 'genogram')
      .map((n) => n.data.metadata.identity.firstName ?? '')
      .filter((t) => t.length >= 5);
    return noms[Math.floor(noms.length / 2)];
  },
};

async function main() {
  const { page, close } = await openGeneratedRecord({ name: 'panels-bench', recordId: 'patient-1765000000000-bench3' });
  try {
    await page.evaluate(inPage.installer);

    // A first opening counts the persons that carry dots.
    await page.evaluate(() => document.querySelector('[data-visite="bouton-analyse"]').click());
    await page.locator('[data-visite="volet-analyse"]').waitFor();
    await page.waitForTimeout(300);
    const n = await page.locator('.vue-personne-pastilles').count();
    await page.evaluate(inPage.fermer);
    const ouvertures = [];
    for (let i = 0; i < RUNS; i += 1) {
      ouvertures.push(await page.evaluate(inPage.ouvrir, n));
      await page.evaluate(inPage.fermer);
    }
    console.log(`${PERSONS} persons, ${n} with analysis dots; ${RUNS} runs each`);
    console.log(`analysis panel, click to drawn:  median ${ms(median(ouvertures))} (budget ${BUDGETS.analyse} ms)`);
    console.log(`  runs: ${ouvertures.map((v) => v.toFixed(0)).join(' ')}`);

    // The answers of each prefix, learnt once untimed; then each keystroke is timed to its answer.
    const prenom = await page.evaluate(inPage.prenom);
    const prefixes = [1, 2, 3, 4].map((n) => prenom.slice(0, n).toLowerCase());
    await page.getByRole('combobox').focus();
    const reponses = [];
    for (const texte of prefixes) reponses.push(await page.evaluate(inPage.frappe, [texte]));
    const frappes = [];
    for (let i = 0; i < RUNS; i += 1) {
      await page.evaluate(inPage.frappe, ['']);
      for (const [k, texte] of prefixes.entries()) {
        frappes.push(await page.evaluate(inPage.frappe, [texte, reponses[k]]));
      }
    }
    console.log(`search keystroke, key to list:   median ${ms(median(frappes))} (budget ${BUDGETS.frappe} ms)`);
    console.log(`  typed "${prefixes.at(-1)}" ${RUNS} times; runs: ${frappes.map((v) => v.toFixed(1)).join(' ')}`);
  } finally {
    await close();
  }
}

await main();
