import { describe, expect, it } from 'vitest';

import { scorePassword } from './passwordStrength';

describe('scorePassword', () => {
  it.each([
    ['empty', '', 0, '', 0],
    ['7 characters', 'kzmwqpr', 0, 'mdp.tropCourt', 12],
    ['8 lower-case letters without a run', 'kzmwqprt', 1, 'mdp.faible', 25],
    ['8 characters of three classes', 'kzMw7prt', 2, 'mdp.moyen', 50],
    ['12 characters of three classes', 'kzMw7prtHx2v', 3, 'mdp.bon', 75],
    ['16 characters of three classes', 'kzMw7prtHx2vQn9s', 4, 'mdp.excellent', 100],
    ['an accented letter as the third class', 'kzmwprtxé7', 2, 'mdp.moyen', 50],
    ['the same 16 with an alphabet run', 'kzMw7prtHx2abcds', 1, 'mdp.faible', 25],
    ['a digit run', 'Kz!w7890qrtHx2vQ', 1, 'mdp.faible', 25],
    ['an AZERTY row run', 'Qn9s-ZERT-kzMw7p', 1, 'mdp.faible', 25],
    ['one repeated character', 'aaaaaaaaaaaaaaaa', 1, 'mdp.faible', 25],
    ['one repeated emoji', '😀😀😀😀😀😀😀😀', 1, 'mdp.faible', 25],
    ['a listed weak password in capitals', 'MOTDEPASSE', 1, 'mdp.faible', 25],
  ])('%s', (_, password, score, label, percent) => {
    expect(scorePassword(password)).toEqual({ score, label, percent });
  });
});
