/* search_tree_hand.c: the algorithm of search_tree.kdr written by hand in
   C: insertion into a binary search tree that copies the path to the new
   leaf (trees are values), then the sum of the nodes' depths. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

typedef struct node {
  struct node *left;
  uint32_t key;
  struct node *right;
} *tree;

static tree node (tree left, uint32_t key, tree right)
{
  tree n = malloc (sizeof *n);
  if (n == NULL)
    abort ();
  n->left = left;
  n->key = key;
  n->right = right;
  return n;
}

static tree insert_key (uint32_t k, tree t)
{
  if (t == NULL)
    return node (NULL, k, NULL);
  if (k < t->key)
    return node (insert_key (k, t->left), t->key, t->right);
  if (k > t->key)
    return node (t->left, t->key, insert_key (k, t->right));
  return t;
}

static tree build (uint32_t n, uint32_t seed)
{
  tree t = NULL;
  uint32_t i, s = seed;
  for (i = 0; i < n; i++) {
    s = s * 1664525u + 1013904223u;
    t = insert_key (s / 256u, t);
  }
  return t;
}

static uint32_t depths (tree t, uint32_t d)
{
  if (t == NULL)
    return 0;
  return d + depths (t->left, d + 1) + depths (t->right, d + 1);
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) depths (build (300000, 11), 1));
  return 0;
}
